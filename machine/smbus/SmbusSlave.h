// A device on the SMBus, as the bus engine drives it: byte-data writes and
// reads addressed by a command (register) byte. False means the device did
// not acknowledge.
#pragma once

#include <cstdint>

namespace qmv::machine {

class SmbusSlave {
  public:
    virtual ~SmbusSlave() = default;
    virtual bool writeByteData(uint8_t command, uint8_t data) = 0;
    virtual bool readByteData(uint8_t command, uint8_t& data) = 0;
    // Back to the power-on state: the registers as the device comes up,
    // nothing left of what was written since.
    virtual void reset() = 0;
};

}  // namespace qmv::machine
