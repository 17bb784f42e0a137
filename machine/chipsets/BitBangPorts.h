// The register side of the two-wire buses the bus driver drives line by
// line: the first parallel port and the DDC GPIO registers of an ATI display
// adapter. Each keeps its registers, works out the line levels its register
// bits set, and hands them to the slave engine of its bus.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "machine/chipsets/TwoWireSlave.h"
#include "machine/ports/PortDevice.h"

namespace qmv::machine {

// Parallel port: +0 data (bit 0 the data line), +1 status, +2 control
// (bit 0 the strobe, inverted by the port: set pulls the clock line low;
// bit 5 turns the data lines into inputs).
class ParallelPortModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 3;
    ParallelPortModel(uint16_t base, SmbusBus& bus) : base_(base), wire_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    void reset() override;

  private:
    void drive();

    uint16_t base_;
    TwoWireSlave wire_;
    // The data lines rest high, as an idle two-wire bus leaves them.
    uint8_t data_ = 0xFF;
    uint8_t control_ = 0;
};

// Display adapter I/O window: +0 a 32-bit register index, +4 the 32-bit
// register it selects. GPIO registers 0x60, 0x64, 0x68 and 0x6C each carry
// one bus: bits 0 / 1 data / clock output, bits 16 / 17 their enables, bits
// 8 / 9 the data / clock line as read back. Other registers are storage.
class DisplayGpioModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x100;
    static constexpr std::array<uint32_t, 4> kGpioRegisters = {0x60, 0x64, 0x68, 0x6C};
    // buses: one per GPIO register, in the order of kGpioRegisters.
    DisplayGpioModel(uint16_t base, const std::array<SmbusBus*, 4>& buses);
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    void reset() override;

  private:
    // The value the data window shows for a register, line bits included.
    uint32_t registerValue(uint32_t index) const;
    static int gpioOf(uint32_t index);

    uint16_t base_;
    uint32_t index_ = 0;
    std::array<uint32_t, kSpan / 4> registers_{};
    std::array<std::unique_ptr<TwoWireSlave>, 4> wires_;
};

}  // namespace qmv::machine
