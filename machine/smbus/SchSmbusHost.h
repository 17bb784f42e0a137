// An SCH-style SMBus host (Intel SCH): a 32-byte block buffer instead of a
// byte-by-byte block register. An absent slave raises the device-error bit.
#pragma once

#include <array>
#include <cstdint>

#include "machine/ports/PortDevice.h"
#include "machine/smbus/SmbusProtocolEngine.h"

namespace qmv::machine {

// SCH-style: +0 control, +1 status, +2 clock, +4 address, +5 command,
// +6 data 0 / count, +7 data 1, +0x20.. a 32-byte block buffer.
class SchSmbusHost final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x40;
    SchSmbusHost(uint16_t base, SmbusBus& bus) : base_(base), engine_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    // The host as built, on the same bus.
    void reset() override { *this = SchSmbusHost(base_, engine_.bus()); }

  private:
    void start();

    uint16_t base_;
    SmbusProtocolEngine engine_;
    uint8_t control_ = 0;
    uint8_t status_ = 0;
    std::array<uint8_t, 8> regs_{};
    std::array<uint8_t, 32> block_{};
    bool blockWrite_ = false;
};

}  // namespace qmv::machine
