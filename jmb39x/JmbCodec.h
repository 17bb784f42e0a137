// The firmware's arithmetic on 512-byte blocks: CRC, checksum and the
// scrambler. All work word by word in place, without allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmv::jmb39x {

inline constexpr uint32_t kJmbBlockSize = 512;
inline constexpr uint32_t kJmbSeed = 0x52325032;
inline constexpr uint32_t kJmbPolynomial = 0x04C11DB7;

// CRC over count little-endian words, each fed most significant byte first.
uint32_t jmbCrc(const uint8_t* words, size_t count);
// Wrap-around sum of the words at 0, 8, 16, ... (or 4, 12, ... when odd).
uint32_t jmbChecksum(const uint8_t* block, size_t length, bool odd);
// Scrambles or unscrambles length / 4 words; source and destination may be the same.
void jmbScramble(const uint8_t* source, uint8_t* destination, size_t length);

inline uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace qmv::jmb39x
