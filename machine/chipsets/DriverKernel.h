// The kernel of the simulated PC for kernel-mode drivers: the kernel
// stand-in on the machine's ports, PCI configuration space and processor
// registers, and the bus driver's service image. Starting the "Zendrel"
// service loads the image the monitor copied into the simulated system's
// driver folder; a missing or broken copy fails the start.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "machine/msr/ModelSpecificRegisters.h"
#include "machine/pci/PciConfigSpace.h"
#include "machine/ports/PortSpace.h"
#include "machine/services/KernelDriver.h"
#include "platform/clock/Clock.h"
#include "platform/kernel/Kernel.h"

namespace qmv::machine {

class DriverKernel final : public kernel::KernelHardware {
  public:
    static constexpr const char* kImageFile = "zendrel.sys";

    // parallelPort: the first parallel port's base; when not given, the
    // standard bases are probed as the firmware does.
    DriverKernel(PortSpace& ports, PciConfigSpace& pci, ModelSpecificRegisters& msrs,
                 std::optional<uint16_t> parallelPort, bool x64);
    ~DriverKernel() override;

    // The kernel follows this clock; until attached, its own virtual one.
    void attachClock(platform::Clock& clock) { clock_.target = &clock; }
    kernel::Kernel& kernel() { return *kernel_; }
    // The system starts again on the same hardware: a new kernel with no
    // driver loaded and nothing of the old one's devices, timers or bus
    // time. Handles to the old kernel's devices must be closed first.
    void restart();

    // The simulated Windows folder; the system folder a 32-bit program sees
    // is below it ("system32", or "SysWOW64" on a 64-bit system).
    void setWindowsFolder(std::filesystem::path folder) { windows_ = std::move(folder); }
    std::filesystem::path systemDirectory() const;
    KernelDriver& zendrelService();

    uint8_t readPort8(uint16_t port) override { return ports_.read(port); }
    void writePort8(uint16_t port, uint8_t value) override { ports_.write(port, value); }
    uint8_t readConfig8(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) override {
        return pci_.read8({bus, device, function}, offset);
    }
    void writeConfig8(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                      uint8_t value) override {
        pci_.write8({bus, device, function}, offset, value);
    }
    bool functionPresent(uint8_t bus, uint8_t device, uint8_t function) override;
    bool readMsr(uint32_t number, uint64_t& value) override { return msrs_.read(number, value); }
    std::optional<uint16_t> parallelPortBase() override { return parallelPort_; }
    bool readIsSteady(uint16_t port) override;

  private:
    // Follows the attached clock, or keeps virtual time of its own.
    struct ClockProxy final : platform::Clock {
        platform::Clock* target = nullptr;
        platform::VirtualClock own;
        platform::Clock& use() {
            if (target != nullptr) return *target;
            return own;
        }
        const platform::Clock& use() const {
            if (target != nullptr) return *target;
            return own;
        }
        int64_t monotonicMs() const override { return use().monotonicMs(); }
        int64_t wallMs() const override { return use().wallMs(); }
        void sleep(uint32_t ms) override { use().sleep(ms); }
        bool isVirtual() const override { return use().isVirtual(); }
        void advanceTo(int64_t ms) override { use().advanceTo(ms); }
    };
    class ZendrelService;

    // The first parallel port as the firmware finds it, when none was given.
    std::optional<uint16_t> findParallelPort();

    PortSpace& ports_;
    PciConfigSpace& pci_;
    ModelSpecificRegisters& msrs_;
    std::optional<uint16_t> parallelPort_;
    bool x64_;
    std::filesystem::path windows_;
    ClockProxy clock_;
    std::unique_ptr<kernel::Kernel> kernel_;
    std::unique_ptr<ZendrelService> service_;
};

}  // namespace qmv::machine
