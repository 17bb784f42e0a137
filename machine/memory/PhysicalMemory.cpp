/*
 * Stores memory sparsely as aligned 32-bit words, some computed by a function at read time; reads
 * and writes at any alignment are put together byte by byte.
 */
#include "machine/memory/PhysicalMemory.h"

namespace qmv::machine {

bool PhysicalMemory::mapWord(uint32_t address, std::function<uint32_t()> value) {
    if (address % 4 != 0 || address + 4ull > size_) return false;
    live_[address] = std::move(value);
    return true;
}

// Bytes beyond the installed size are dropped while earlier ones stay written. Writing 0x11223344
// at 0x1002 puts 0x3344 in the upper half of word 0x1000 and 0x1122 in the lower half of word
// 0x1004.
void PhysicalMemory::writeWord(uint32_t address, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) {
        const uint64_t a = static_cast<uint64_t>(address) + i;
        if (a >= size_) return;
        const uint32_t word = static_cast<uint32_t>(a & ~3ull);
        const uint32_t shift = static_cast<uint32_t>(a & 3) * 8;
        uint32_t& slot = stored_[word];
        slot = (slot & ~(0xFFu << shift)) | (((value >> (i * 8)) & 0xFF) << shift);
    }
}

uint8_t PhysicalMemory::byteAt(uint32_t address) const {
    const uint32_t word = address & ~3u;
    const uint32_t shift = (address & 3u) * 8;
    // A computed word hides whatever was stored at its address.
    if (auto it = live_.find(word); it != live_.end()) return (it->second() >> shift) & 0xFF;
    if (auto it = stored_.find(word); it != stored_.end()) return (it->second >> shift) & 0xFF;
    return 0;
}

bool PhysicalMemory::readWord(uint32_t address, uint32_t& value) const {
    if (static_cast<uint64_t>(address) + 4 > size_) return false;
    value = 0;
    for (uint32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(byteAt(address + i)) << (i * 8);
    return true;
}

}  // namespace qmv::machine
