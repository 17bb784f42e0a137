// The slave side of the SMBus: which device answers at which address, and
// the byte-data protocol between the host and the device. Addresses are the
// 8-bit form with the read/write bit in bit 0, as the host's address
// register holds them.
#pragma once

#include <cstdint>
#include <map>

#include "machine/smbus/SmbusSlave.h"

namespace qmv::machine {

class SmbusBus {
  public:
    // Returns false when the address is taken or has its read bit set.
    bool attach(uint8_t address, SmbusSlave& slave);

    // One byte-data transaction; bit 0 of address chooses read (1) or write.
    // False when nobody acknowledges the address or the command.
    bool byteData(uint8_t address, uint8_t command, uint8_t& data);
    // A reset of the bus: every slave on it back to its power-on state.
    void reset();

  private:
    std::map<uint8_t, SmbusSlave*> slaves_;
};

}  // namespace qmv::machine
