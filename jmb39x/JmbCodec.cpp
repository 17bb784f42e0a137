#include "jmb39x/JmbCodec.h"

#include <array>

namespace qmv::jmb39x {

namespace {

// Entry i is i << 24 clocked eight times through the polynomial; made once
// by the compiler instead of before every enumeration.
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t reg = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ kJmbPolynomial : reg << 1;
        table[i] = reg;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeTable();

// Output bit k takes state bit kTaps[k].
constexpr int kTaps[32] = {11, 31, 13, 21, 7,  16, 0,  19, 4,  26, 6,  15, 24, 2,  14, 28,
                           12, 5,  20, 10, 22, 1,  17, 9,  29, 3,  25, 8,  18, 23, 30, 27};

// Thirty-two clocks with zero input are four table steps.
constexpr uint32_t nextState(uint32_t state) {
    for (int i = 0; i < 4; ++i) state = (state << 8) ^ kCrcTable[state >> 24];
    return state;
}

constexpr uint32_t maskOf(uint32_t state) {
    uint32_t mask = 0;
    for (int k = 0; k < 32; ++k) mask |= ((state >> kTaps[k]) & 1u) << k;
    return mask;
}

// The scrambler's masks depend on the seed alone: one block's worth is made
// by the compiler, so a block costs one XOR a word.
struct BlockMasks {
    std::array<uint32_t, kJmbBlockSize / 4> masks{};
    uint32_t stateAfter = 0;  // where a longer run goes on
};

constexpr BlockMasks makeBlockMasks() {
    BlockMasks b;
    uint32_t state = kJmbSeed;
    for (uint32_t& mask : b.masks) {
        mask = maskOf(state);
        state = nextState(state);
    }
    b.stateAfter = state;
    return b;
}
constexpr BlockMasks kBlockMasks = makeBlockMasks();

}  // namespace

uint32_t jmbCrc(const uint8_t* words, size_t count) {
    uint32_t reg = kJmbSeed;
    for (size_t w = 0; w < count; ++w) {
        const uint8_t* word = words + 4 * w;
        for (int b = 3; b >= 0; --b) reg = (reg << 8) ^ kCrcTable[(reg >> 24) ^ word[b]];
    }
    return reg;
}

uint32_t jmbChecksum(const uint8_t* block, size_t length, bool odd) {
    uint32_t sum = 0;
    for (size_t offset = odd ? 4 : 0; offset + 4 <= length; offset += 8)
        sum += le32(block + offset);
    return sum;
}

void jmbScramble(const uint8_t* source, uint8_t* destination, size_t length) {
    uint32_t state = kBlockMasks.stateAfter;
    for (size_t offset = 0, word = 0; offset + 4 <= length; offset += 4, ++word) {
        uint32_t mask = 0;
        if (word < kBlockMasks.masks.size()) {
            mask = kBlockMasks.masks[word];
        } else {
            mask = maskOf(state);
            state = nextState(state);
        }
        put32(destination + offset, le32(source + offset) ^ mask);
    }
}

}  // namespace qmv::jmb39x
