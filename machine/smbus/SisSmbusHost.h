// The SiS SMBus host: byte and word transfers; an absent slave raises the
// device-error bit instead of the done bit.
#pragma once

#include <array>
#include <cstdint>

#include "machine/ports/PortDevice.h"
#include "machine/smbus/SmbusProtocolEngine.h"

namespace qmv::machine {

// SiS: +0 status, +2 busy, +3 control, +4 address, +5 command, +8/+9 data,
// or (0x0968) one data port at +0x10 taking low then high byte.
class SisSmbusHost final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x20;
    SisSmbusHost(uint16_t base, SmbusBus& bus, bool dataPort)
        : base_(base), engine_(bus), dataPort_(dataPort) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    // The host as built, on the same bus.
    void reset() override { *this = SisSmbusHost(base_, engine_.bus(), dataPort_); }

  private:
    // The data byte a port offset reaches, or null.
    uint8_t* dataRegister(uint16_t off);

    uint16_t base_;
    SmbusProtocolEngine engine_;
    bool dataPort_;
    uint8_t status_ = 0;
    std::array<uint8_t, kSpan> regs_{};
    std::array<uint8_t, 2> data_{};
    uint8_t portIndex_ = 0;
};

}  // namespace qmv::machine
