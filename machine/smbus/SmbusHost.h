// The SMBus host controller as the I/O ports show it: the glue between the
// register file and the bus. A start written by the program runs the
// transaction on the bus; the status bits then tell the program the outcome.
#pragma once

#include <cstdint>

#include "machine/ports/PortDevice.h"
#include "machine/smbus/SmbusBus.h"
#include "machine/smbus/SmbusHostRegisters.h"

namespace qmv::machine {

class SmbusHost final : public PortDevice {
  public:
    SmbusHost(uint16_t base, SmbusBus& bus, uint8_t busyPolls, SmbusHostRegisters::Faults faults)
        : base_(base), bus_(bus), registers_(busyPolls, faults) {}

    uint16_t base() const { return base_; }
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    uint16_t base_;
    SmbusBus& bus_;
    SmbusHostRegisters registers_;
};

}  // namespace qmv::machine
