// A simulated PC with a chipset, the kernel on a virtual clock and Zendrel
// loaded in-process, opened as the program opens it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "driver/Zendrel.h"
#include "interface/ZendrelInterface.h"
#include "machine/Machine.h"

namespace qmv::test {

namespace zd = qmv::zendrel;

// The chipset text lands inside the [chipset] section, so it should hold plain key lines. The
// chips text comes after it and brings its own section headers, as kChip0410 does.
inline std::string machineText(const std::string& chipset, const std::string& chips = "") {
    return "[os]\nplatform = nt\nversion = 6.1\narchitecture = x64\n[chipset]\n" + chipset + "\n" +
           chips;
}

inline const char* const kChip0410 =
    "[driver-chip]\nidentification = 0x0410\naddress = 0x5C\ncpu = 47\nsys = 36\nlocal = 30\n";

// A test calls boot() first; before that machine and handle are null and the helpers below cannot
// be used.
class DriverFixture : public ::testing::Test {
  protected:
    void boot(const std::string& text) {
        machine = std::make_unique<machine::Machine>(
            machine::MachineDescription::parse(text, "test.conf"));
        // Both the machine and the driver kernel get the same virtual clock before the driver
        // loads, so its entry code already runs on that time.
        machine->attachClock(clock);
        machine->driverKernel().attachClock(clock);
        // ASSERT macros need a function returning void, and they leave only boot(): the test body
        // goes on after a failure unless it checks for one.
        ASSERT_EQ(kernel().loadDriver(&zd::driver::ImageEntry, "Zendrel", driverId),
                  zd::STATUS_SUCCESS);
        uint32_t error = 0;
        handle = kernel().open(zd::kUserDevicePath, error);
        ASSERT_NE(handle, nullptr);
    }
    kernel::Kernel& kernel() { return machine->driverKernel().kernel(); }

    bool control(uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                 uint32_t& returned) {
        return handle->control(code, in, inLength, out, outLength, returned);
    }
    // The bus type is input only, so there is no output buffer and the returned count is ignored.
    bool selectBus(uint32_t type) {
        uint32_t returned = 0;
        return control(zd::IOCTL_SELECT_BUS, &type, sizeof type, nullptr, 0, returned);
    }
    // Sends the block; on success it comes back in place.
    bool transact(zd::SMBUS_REQUEST& r) {
        uint32_t returned = 0;
        // One buffer serves as input and output. Working on a copy leaves the caller's request
        // untouched when the call fails.
        zd::SMBUS_REQUEST copy = r;
        const bool ok =
            control(zd::IOCTL_SMBUS_TRANSACT, &copy, sizeof copy, &copy, sizeof copy, returned);
        if (ok) {
            EXPECT_EQ(returned, sizeof copy);
            r = copy;
        }
        return ok;
    }
    // Value initialisation zeroes the fields not set here, so a test fills in only the data its
    // operation needs.
    static zd::SMBUS_REQUEST request(uint8_t op, uint8_t address, uint8_t command) {
        zd::SMBUS_REQUEST r{};
        r.Operation = op;
        r.Address = address;
        r.Command = command;
        return r;
    }
    uint32_t pciRead(uint8_t bus, uint8_t device, uint8_t function, uint32_t offset) {
        zd::RAW_REQUEST raw{};
        raw.Address = offset;
        raw.Bus = bus;
        raw.Device = device;
        raw.Function = function;
        uint32_t returned = 0;
        // A failed read is recorded as a test failure, but the function still returns whatever
        // ReadValue holds.
        EXPECT_TRUE(
            control(zd::IOCTL_PCI_READ_DWORD, &raw, sizeof raw, &raw, sizeof raw, returned));
        return raw.ReadValue;
    }

    // Members are destroyed in reverse order: the handle goes first, then the machine, then the
    // clock attached to it. Keep this order when adding members.
    platform::VirtualClock clock;
    std::unique_ptr<machine::Machine> machine;
    int driverId = 0;
    std::unique_ptr<platform::DeviceHandle> handle;
};

}  // namespace qmv::test
