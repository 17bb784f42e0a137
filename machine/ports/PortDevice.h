// A device model that answers byte accesses to the I/O ports it claims.
#pragma once

#include <cstdint>

namespace qmv::machine {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t readPort(uint16_t port) = 0;
    virtual void writePort(uint16_t port, uint8_t value) = 0;
    // Back to the power-on state: the registers as the device comes up,
    // nothing left of what was written since.
    virtual void reset() = 0;
};

}  // namespace qmv::machine
