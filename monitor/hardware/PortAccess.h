// Byte access to I/O ports and word reads of physical memory, as the
// port-I/O library offers them. Reads of a port return the byte; a
// physical read says whether it succeeded.
#pragma once

#include <cstdint>

namespace qmv::monitor {

class PortAccess {
  public:
    virtual ~PortAccess() = default;
    virtual uint8_t in(uint16_t port) = 0;
    virtual void out(uint16_t port, uint8_t value) = 0;
    virtual bool physLong(uint32_t address, uint32_t& value) = 0;
};

}  // namespace qmv::monitor
