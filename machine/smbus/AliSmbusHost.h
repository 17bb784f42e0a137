// The ALi SMBus host: byte, word and block transfers; the ready bit stays up
// and an absent slave raises the device-error bit.
#pragma once

#include <array>
#include <cstdint>

#include "machine/ports/PortDevice.h"
#include "machine/smbus/SmbusProtocolEngine.h"

namespace qmv::machine {

// ALi: +0 status (0x80 ready), +1 last-byte, +2 control, +3 command or block
// address, +4 address, +5 data 0 / count, +6 data 1, +7 block data / command.
class AliSmbusHost final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 16;
    AliSmbusHost(uint16_t base, SmbusBus& bus) : base_(base), engine_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    // The host as built, on the same bus.
    void reset() override { *this = AliSmbusHost(base_, engine_.bus()); }

  private:
    void start(uint8_t control);

    uint16_t base_;
    SmbusProtocolEngine engine_;
    uint8_t status_ = kReady;
    std::array<uint8_t, kSpan> regs_{};
    bool blockRead_ = false;
    bool blockWrite_ = false;
    uint8_t blockCommand_ = 0;
    uint8_t blockIndex_ = 0;
    static constexpr uint8_t kReady = 0x80;
    static constexpr uint8_t kDeviceError = 0x20;
};

}  // namespace qmv::machine
