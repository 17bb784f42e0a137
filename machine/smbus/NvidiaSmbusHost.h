// The NVIDIA SMBus host, one per channel: a protocol register starts the
// transfer; an absent slave reports an error code in the status register.
#pragma once

#include <array>
#include <cstdint>

#include "machine/ports/PortDevice.h"
#include "machine/smbus/SmbusProtocolEngine.h"

namespace qmv::machine {

// NVIDIA: +0 protocol, +1 status, +2 address, +3 command, +4/+5 data.
class NvidiaSmbusHost final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x40;
    // hangs: the host never reports completion (a wedged controller).
    NvidiaSmbusHost(uint16_t base, SmbusBus& bus, bool hangs)
        : base_(base), engine_(bus), hangs_(hangs) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    // The host as built, on the same bus.
    void reset() override { *this = NvidiaSmbusHost(base_, engine_.bus(), hangs_); }

  private:
    uint16_t base_;
    SmbusProtocolEngine engine_;
    bool hangs_;
    std::array<uint8_t, kSpan> regs_{};
};

}  // namespace qmv::machine
