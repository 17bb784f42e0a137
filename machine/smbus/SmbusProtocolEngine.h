// The slave protocol engine of the chipset hosts: byte, word and block
// transfers carried out as byte-data transactions on an SmbusBus, register
// after register, as a chip with auto-incrementing registers answers them.
#pragma once

#include <cstdint>

#include "machine/smbus/SmbusBus.h"

namespace qmv::machine {

class SmbusProtocolEngine {
  public:
    explicit SmbusProtocolEngine(SmbusBus& bus) : bus_(&bus) {}

    SmbusBus& bus() const { return *bus_; }

    // address in 8-bit form; the read bit is ignored here.
    bool readByte(uint8_t address, uint8_t command, uint8_t& value) {
        return bus_->byteData(static_cast<uint8_t>(address | 1), command, value);
    }
    bool writeByte(uint8_t address, uint8_t command, uint8_t value) {
        return bus_->byteData(static_cast<uint8_t>(address & 0xFE), command, value);
    }
    // Low byte from command, high byte from command + 1.
    bool readWord(uint8_t address, uint8_t command, uint16_t& value) {
        uint8_t low = 0;
        uint8_t high = 0;
        if (!readByte(address, command, low) ||
            !readByte(address, static_cast<uint8_t>(command + 1), high)) {
            return false;
        }
        value = static_cast<uint16_t>(low | high << 8);
        return true;
    }
    bool writeWord(uint8_t address, uint8_t command, uint16_t value) {
        return writeByte(address, command, static_cast<uint8_t>(value)) &&
               writeByte(address, static_cast<uint8_t>(command + 1),
                         static_cast<uint8_t>(value >> 8));
    }
    // A byte-data or word-data transfer in the direction of the address's
    // read bit: a read fills data, a write sends it.
    bool byteData(uint8_t address, uint8_t command, uint8_t& data) {
        return (address & 1) != 0 ? readByte(address, command, data)
                                  : writeByte(address, command, data);
    }
    bool wordData(uint8_t address, uint8_t command, uint16_t& data) {
        return (address & 1) != 0 ? readWord(address, command, data)
                                  : writeWord(address, command, data);
    }
    // The same on a host's low and high data registers.
    bool wordData(uint8_t address, uint8_t command, uint8_t& low, uint8_t& high) {
        auto data = static_cast<uint16_t>(low | high << 8);
        if (!wordData(address, command, data)) return false;
        low = static_cast<uint8_t>(data);
        high = static_cast<uint8_t>(data >> 8);
        return true;
    }
    // Whether anybody answers at the address (a read of register 0).
    bool present(uint8_t address) {
        uint8_t ignored = 0;
        return readByte(address, 0, ignored);
    }

  private:
    SmbusBus* bus_;
};

}  // namespace qmv::machine
