// A machine reset brings every device model back to its power-on state: a
// driver started again on a reset machine, after another one left the
// hardware in a mess, gets the same replies as on a machine built afresh.
#include <cstring>
#include <vector>

#include "tests/driver/DriverFixture.h"

namespace qmv::test {
namespace {

// The ports a bus's hardware answers on, and where the raw writes of the
// mess go.
struct Board {
    const char* text;
    uint32_t bus;
    uint16_t ports;  // first port of the host or the line register window
    uint16_t span;
};

const std::string kChipOnParallelPort =
    "[parallel-port]\nbase = 0x378\n[driver-chip]\nidentification = 0x0902\naddress = 0x5C\n"
    "bus = parallel-port\n";
const std::string kChipOnDisplayLines =
    "[display-adapter]\n[driver-chip]\nidentification = 0x0707\naddress = 0x5C\nbus = gpio-60\n";

class MachineReset : public DriverFixture {
  protected:
    void startDriver() {
        ASSERT_EQ(kernel().loadDriver(&zd::driver::ImageEntry, "Zendrel", driverId),
                  zd::STATUS_SUCCESS);
        uint32_t error = 0;
        handle = kernel().open(zd::kUserDevicePath, error);
        ASSERT_NE(handle, nullptr);
    }

    uint8_t portRead(uint16_t port) {
        zd::RAW_REQUEST raw{};
        raw.Address = port;
        uint32_t returned = 0;
        EXPECT_TRUE(
            control(zd::IOCTL_PORT_READ_BYTE, &raw, sizeof raw, &raw, sizeof raw, returned));
        return static_cast<uint8_t>(raw.ReadValue);
    }
    void portWrite(uint16_t port, uint8_t value) {
        zd::RAW_REQUEST raw{};
        raw.Address = port;
        raw.WriteValue = value;
        uint32_t returned = 0;
        control(zd::IOCTL_PORT_WRITE_BYTE, &raw, sizeof raw, &raw, sizeof raw, returned);
    }
    void pciWrite(uint8_t device, uint8_t function, uint32_t offset, uint32_t value) {
        zd::RAW_REQUEST raw{};
        raw.Address = offset;
        raw.Device = device;
        raw.Function = function;
        raw.WriteValue = value;
        uint32_t returned = 0;
        control(zd::IOCTL_PCI_WRITE_DWORD, &raw, sizeof raw, &raw, sizeof raw, returned);
    }
    std::vector<uint8_t> record(uint32_t code) {
        std::vector<uint8_t> r(sizeof(zd::PCI_DEVICE_RECORD), 0xEE);
        uint32_t returned = 0;
        control(code, nullptr, 0, r.data(), static_cast<uint32_t>(r.size()), returned);
        return r;
    }

    // Everything the driver can see of the hardware, as one list of values.
    std::vector<uint32_t> probe(const Board& b) {
        std::vector<uint32_t> seen;
        // The lines as they are, before a transfer drives them again.
        if (b.bus == zd::BUS_ATI_DDC_60) portWrite(0xD000, 0x60);
        for (uint16_t i = 0; i < b.span; ++i) seen.push_back(portRead(b.ports + i));
        seen.push_back(selectBus(b.bus));
        for (uint32_t code :
             {zd::IOCTL_GET_CHIPSET_DEVICE, zd::IOCTL_GET_ISA_BRIDGE, zd::IOCTL_GET_SMBUS_DEVICE}) {
            for (uint8_t byte : record(code)) seen.push_back(byte);
        }
        // The chipset's functions, every register (bridge enables, base registers).
        for (uint8_t device : {0x1E, 0x1F}) {
            for (uint8_t function : {0, 3}) {
                for (uint32_t offset = 0; offset < 256; offset += 4) {
                    seen.push_back(pciRead(0, device, function, offset));
                }
            }
        }
        for (uint8_t reg : {0x5A, 0x5B, 0x40, 0x41}) {
            auto r = request(zd::OP_READ_BYTE, 0x5C, reg);
            seen.push_back(transact(r));
            seen.push_back(r.Result);
        }
        for (uint16_t i = 0; i < b.span; ++i) seen.push_back(portRead(b.ports + i));
        return seen;
    }

    // A driver that leaves the hardware in a mess: chip registers written,
    // host registers and lines set half-way, the bridge and base registers
    // changed.
    void mess(const Board& b) {
        selectBus(b.bus);
        auto r = request(zd::OP_WRITE_BYTE, 0x5C, 0x40);
        r.DataLow = 0xA5;
        transact(r);
        for (uint16_t i = 0; i < b.span; ++i)
            portWrite(b.ports + i, static_cast<uint8_t>(0x5A + i));
        for (uint8_t device : {0x1E, 0x1F}) {
            for (uint8_t function : {0, 3}) {
                for (uint32_t offset = 0x10; offset < 256; offset += 4) {
                    pciWrite(device, function, offset, 0x12345679u + offset);
                }
            }
        }
    }
};

TEST_F(MachineReset, DriverOnAResetMachineSeesWhatItSeesOnAFreshOne) {
    const Board boards[] = {
        {"family = intel-ich", zd::BUS_INTEL_SMBUS, 0x0400, 0x10},
        {"family = intel-sch", zd::BUS_INTEL_SMBUS, 0x0500, 0x40},
        {"family = nvidia\naux-base = 0x5000", zd::BUS_NVIDIA_SMBUS_1, 0x4C00, 0x80},
        {"family = via\nsmbus-device = 0x3074", zd::BUS_VIA_SMBUS, 0x0E00, 0x10},
        {"family = ati", zd::BUS_ATI_SMBUS, 0x0B00, 0x10},
        {"family = sis\nisa-bridge = 0x0968", zd::BUS_SIS_SMBUS, 0x0C00, 0x20},
        {"family = ali", zd::BUS_ALI_SMBUS, 0x0D00, 0x10},
        {"family = amd", zd::BUS_AMD_SMBUS, 0x6000, 0x08},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE(b.text);
        const std::string text = machineText(b.text, kChip0410);
        boot(text);
        const auto fresh = probe(b);

        handle.reset();
        boot(text);
        mess(b);
        handle.reset();
        machine->driverKernel().restart();
        machine->reset();
        startDriver();
        EXPECT_EQ(probe(b), fresh);
    }
}

// The line-driven buses: the parallel port and the display adapter's
// lines, left in the middle of a message.
TEST_F(MachineReset, LineDrivenBusesComeBackIdle) {
    const Board boards[] = {
        {"family = amd", zd::BUS_PARALLEL_PORT, 0x0378, 3},
        {"family = ati", zd::BUS_ATI_DDC_60, 0xD000, 8},
    };
    const std::string chips[] = {kChipOnParallelPort, kChipOnDisplayLines};
    for (size_t i = 0; i < 2; ++i) {
        const Board& b = boards[i];
        SCOPED_TRACE(b.text);
        const std::string text = machineText(b.text, chips[i]);
        boot(text);
        const auto fresh = probe(b);

        handle.reset();
        boot(text);
        selectBus(b.bus);
        // A start and half an address byte, the clock left low.
        auto r = request(zd::OP_WRITE_BYTE, 0x5C, 0x40);
        r.DataLow = 0xA5;
        transact(r);
        if (b.bus == zd::BUS_PARALLEL_PORT) {
            for (uint8_t control : {0x00, 0x00, 0x01}) portWrite(0x37A, control);
            portWrite(0x378, 0x00);
        } else {
            portWrite(0xD000, 0x60);
            for (uint8_t lines : {0x03, 0x02, 0x00}) portWrite(0xD004, lines);
            portWrite(0xD006, 0x03);
        }
        handle.reset();
        machine->driverKernel().restart();
        machine->reset();
        startDriver();
        EXPECT_EQ(probe(b), fresh);
    }
}

}  // namespace
}  // namespace qmv::test
