// The AMD companion chip's SMBus host: the program sends the address, the
// command and each data byte itself; an absent slave answers the address with
// a not-acknowledge.
#pragma once

#include <array>
#include <cstdint>

#include "machine/ports/PortDevice.h"
#include "machine/smbus/SmbusProtocolEngine.h"

namespace qmv::machine {

// A byte-level two-wire controller: +0 data, +1 status,
// +3 control (bit 0 start, bit 1 stop).
class AmdSmbusHost final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 8;
    AmdSmbusHost(uint16_t base, SmbusBus& bus) : base_(base), engine_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    // The host as built, on the same bus.
    void reset() override { *this = AmdSmbusHost(base_, engine_.bus()); }

  private:
    enum class Phase { Idle, Address, Command, Writing, Reading };
    uint16_t base_;
    SmbusProtocolEngine engine_;
    Phase phase_ = Phase::Idle;
    uint8_t status_ = 0;
    uint8_t control_ = 0;
    uint8_t address_ = 0;
    uint8_t command_ = 0;
    uint8_t index_ = 0;
    bool haveCommand_ = false;
};

}  // namespace qmv::machine
