/*
 * Keys slaves by their even write address and routes each byte-data call by masking the read bit:
 * 0xA1 finds the slave at 0xA0 and reads it.
 */
#include "machine/smbus/SmbusBus.h"

namespace qmv::machine {

namespace {
constexpr uint8_t kReadBit = 0x01;
}

bool SmbusBus::attach(uint8_t address, SmbusSlave& slave) {
    if ((address & kReadBit) != 0) return false;
    // An address already in the map keeps its first slave.
    return slaves_.emplace(address, &slave).second;
}

void SmbusBus::reset() {
    for (const auto& [address, slave] : slaves_) slave->reset();
}

bool SmbusBus::byteData(uint8_t address, uint8_t command, uint8_t& data) {
    const auto it = slaves_.find(static_cast<uint8_t>(address & ~kReadBit));
    if (it == slaves_.end()) return false;
    if ((address & kReadBit) != 0) return it->second->readByteData(command, data);
    return it->second->writeByteData(command, data);
}

}  // namespace qmv::machine
