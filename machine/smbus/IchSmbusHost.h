// An ICH-style SMBus host on the I/O ports: the glue between its register
// file and the slave protocol engine. One model serves the board's host at
// 0xF040 (the port-I/O path) and the chipset hosts of the Intel ICH, VIA and
// ATI families (the driver path); the busy phase and the faults are options.
#pragma once

#include <cstdint>

#include "machine/ports/PortDevice.h"
#include "machine/smbus/IchHostRegisters.h"
#include "machine/smbus/SmbusProtocolEngine.h"

namespace qmv::machine {

class DescriptionSection;

class IchSmbusHost final : public PortDevice {
  public:
    // The ports the chipset's base register decodes; the board's host claims
    // a 32-port window whose upper half reads zero.
    static constexpr uint32_t kSpan = 16;
    static constexpr uint32_t kBoardSpan = 0x20;

    IchSmbusHost(uint16_t base, SmbusBus& bus, IchHostOptions options = {})
        : base_(base), engine_(bus), registers_(options) {}

    // The options a description section gives ("busy-polls", "stuck-busy",
    // "echo-mismatch").
    static IchHostOptions options(const DescriptionSection& section, uint8_t defaultBusyPolls);

    uint16_t base() const { return base_; }
    uint8_t readPort(uint16_t port) override {
        return registers_.read(static_cast<uint8_t>(port - base_));
    }
    void writePort(uint16_t port, uint8_t value) override;
    void reset() override { registers_.reset(); }

  private:
    void start(const IchBusStep& step);

    uint16_t base_;
    SmbusProtocolEngine engine_;
    IchHostRegisters registers_;
};

}  // namespace qmv::machine
