// DES string cipher, written from the FIPS 46-3 text.
#include "monitor/settings/Wcdescomp.h"

#include <cstddef>

#include "platform/Exception.h"

namespace qmv::monitor {

namespace {

// --- Compile-time checks of the tables -------------------------------------

template <std::size_t N>
constexpr bool isPermutation(const std::array<std::uint8_t, N>& table) {
    std::array<bool, N> seen{};
    for (std::uint8_t v : table) {
        if (v >= N || seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

constexpr bool finalIsInverseOfInitial() {
    for (std::size_t i = 0; i < 64; ++i) {
        if (BitIP[BitCP[i]] != i) return false;
    }
    return true;
}

constexpr bool choice1DropsParityBits() {
    std::array<bool, 64> seen{};
    for (std::uint8_t v : BitPMC1) {
        if (v >= 64 || v % 8 == 7 || seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

constexpr bool choice2IsInjective() {
    std::array<bool, 56> seen{};
    for (std::uint8_t v : BitPMC2) {
        if (v >= 56 || seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

constexpr bool expansionIsStandard() {
    // Row r of E reads the bits 4r-1 .. 4r+4 of R, wrapping around 32.
    for (std::size_t i = 0; i < 48; ++i) {
        if (BitExp[i] != (4 * (i / 6) + i % 6 + 31) % 32) return false;
    }
    return true;
}

constexpr bool sBoxRowsArePermutations() {
    for (const auto& box : sBox) {
        for (std::size_t row = 0; row < 4; ++row) {
            std::array<bool, 16> seen{};
            for (std::size_t col = 0; col < 16; ++col) {
                std::uint8_t v = box[row * 16 + col];
                if (v >= 16 || seen[v]) return false;
                seen[v] = true;
            }
        }
    }
    return true;
}

constexpr int totalShift() {
    int sum = 0;
    for (std::uint8_t v : BitMove) sum += v;
    return sum;
}

static_assert(isPermutation(BitIP));
static_assert(isPermutation(BitCP));
static_assert(finalIsInverseOfInitial());
static_assert(isPermutation(BitPM));
static_assert(expansionIsStandard());
static_assert(choice1DropsParityBits());
static_assert(choice2IsInjective());
static_assert(sBoxRowsArePermutations());
static_assert(totalShift() == 28, "the halves must come back to their start after 16 rounds");

// --- Bit helper (bit i: byte i / 8, mask 0x80 >> (i % 8)) ------------------

// A bit permutation as lookup tables: for each input byte and its value, the
// output bits it sets, packed big-endian into a word (output byte 0 on top).
// A permutation is then one lookup per input byte instead of a loop per bit,
// which is what the string layer spends its time on (16 rounds of E and P
// for every block).
template <std::size_t OutBytes, std::size_t InBytes>
using PermutationTable = std::array<std::array<std::uint64_t, 256>, InBytes>;

// Output bit i takes input bit table[i].
template <std::size_t OutBytes, std::size_t InBytes, std::size_t N>
constexpr PermutationTable<OutBytes, InBytes> tableFor(const std::array<std::uint8_t, N>& table) {
    static_assert(N == OutBytes * 8 && OutBytes <= 8);
    PermutationTable<OutBytes, InBytes> lookup{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t inByte = table[i] / 8;
        const unsigned inMask = 0x80u >> (table[i] % 8);
        const std::uint64_t outBit = std::uint64_t{1} << (63 - i);
        for (unsigned value = 0; value < 256; ++value) {
            if ((value & inMask) != 0) lookup[inByte][value] |= outBit;
        }
    }
    return lookup;
}

// The permuted bits on top of a word.
template <std::size_t OutBytes, std::size_t InBytes>
std::uint64_t permuteBits(const std::array<std::uint8_t, InBytes>& in,
                          const PermutationTable<OutBytes, InBytes>& lookup) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < InBytes; ++i) bits |= lookup[i][in[i]];
    return bits;
}

template <std::size_t OutBytes, std::size_t InBytes>
std::array<std::uint8_t, OutBytes> permute(const std::array<std::uint8_t, InBytes>& in,
                                           const PermutationTable<OutBytes, InBytes>& lookup) {
    const std::uint64_t bits = permuteBits<OutBytes>(in, lookup);
    std::array<std::uint8_t, OutBytes> out{};
    for (std::size_t o = 0; o < OutBytes; ++o)
        out[o] = static_cast<std::uint8_t>(bits >> (56 - 8 * o));
    return out;
}

constexpr auto kInitial = tableFor<8, 8>(BitIP);
constexpr auto kFinal = tableFor<8, 8>(BitCP);
constexpr auto kExpansion = tableFor<6, 4>(BitExp);
constexpr auto kRoundPermutation = tableFor<4, 4>(BitPM);
constexpr auto kChoice1 = tableFor<7, 8>(BitPMC1);
constexpr auto kChoice2 = tableFor<6, 7>(BitPMC2);

// For each S-box and six-bit input: the box's four bits in its place of the
// 32-bit output (S1 on top), passed through P. The round function's
// substitution and permutation are then one lookup a box.
using SpBoxes = std::array<std::array<std::uint32_t, 64>, 8>;

constexpr SpBoxes makeSpBoxes() {
    SpBoxes sp{};
    for (unsigned box = 0; box < 8; ++box) {
        for (unsigned six = 0; six < 64; ++six) {
            const unsigned row = ((six & 0x20u) >> 4) | (six & 0x01u);
            const unsigned col = (six >> 1) & 0x0Fu;
            const std::uint32_t substituted = static_cast<std::uint32_t>(sBox[box][row * 16 + col])
                                              << (28 - 4 * box);
            std::uint32_t permuted = 0;
            for (unsigned i = 0; i < 32; ++i) {
                if (((substituted >> (31 - BitPM[i])) & 1u) != 0) permuted |= 1u << (31 - i);
            }
            sp[box][six] = permuted;
        }
    }
    return sp;
}
constexpr SpBoxes kSpBoxes = makeSpBoxes();

// A 28-bit key half held in 4 bytes, top 4 bits in the low nibble of byte 0.
constexpr std::uint32_t halfToWord(const TWCDESComp::THalf& h) {
    return (static_cast<std::uint32_t>(h[0] & 0x0F) << 24) |
           (static_cast<std::uint32_t>(h[1]) << 16) | (static_cast<std::uint32_t>(h[2]) << 8) |
           static_cast<std::uint32_t>(h[3]);
}

constexpr TWCDESComp::THalf wordToHalf(std::uint32_t w) {
    return {static_cast<std::uint8_t>((w >> 24) & 0x0F), static_cast<std::uint8_t>(w >> 16),
            static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
}

constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// --- Block layer ------------------------------------------------------------

void TWCDESComp::InitPermutation(TBlock& InOutData) {
    InOutData = permute<8>(InOutData, kInitial);
}

void TWCDESComp::ConversePermutation(TBlock& InOutData) {
    InOutData = permute<8>(InOutData, kFinal);
}

void TWCDESComp::Expand(const THalf& InData, TSubKey& OutData) {
    OutData = permute<6>(InData, kExpansion);
}

void TWCDESComp::Permutation(THalf& InOutData) {
    InOutData = permute<4>(InOutData, kRoundPermutation);
}

std::uint8_t TWCDESComp::Si(std::uint8_t S, std::uint8_t InByte) {
    // Row: the first and last of the six input bits; column: the middle four.
    const unsigned row = ((InByte & 0x20u) >> 4) | (InByte & 0x01u);
    const unsigned col = (InByte >> 1) & 0x0Fu;
    return sBox[S & 0x07u][row * 16 + col];
}

void TWCDESComp::PermutationChoose1(const TBlock& InData, TKey56& OutData) {
    OutData = permute<7>(InData, kChoice1);
}

void TWCDESComp::PermutationChoose2(const TKey56& InData, TSubKey& OutData) {
    OutData = permute<6>(InData, kChoice2);
}

void TWCDESComp::CycleMove(THalf& InData, std::uint8_t Steps) {
    std::uint32_t w = halfToWord(InData);
    for (std::uint8_t i = 0; i < Steps; ++i) {
        w = ((w << 1) | (w >> 27)) & 0x0FFFFFFFu;
    }
    InData = wordToHalf(w);
}

void TWCDESComp::MakeKey(const TBlock& InKey) {
    TKey56 cd{};
    PermutationChoose1(InKey, cd);

    // C = bits 0..27, D = bits 28..55 of the PC-1 output.
    THalf c = {static_cast<std::uint8_t>(cd[0] >> 4),
               static_cast<std::uint8_t>((cd[0] << 4) | (cd[1] >> 4)),
               static_cast<std::uint8_t>((cd[1] << 4) | (cd[2] >> 4)),
               static_cast<std::uint8_t>((cd[2] << 4) | (cd[3] >> 4))};
    THalf d = {static_cast<std::uint8_t>(cd[3] & 0x0F), cd[4], cd[5], cd[6]};

    for (std::size_t round = 0; round < 16; ++round) {
        CycleMove(c, BitMove[round]);
        CycleMove(d, BitMove[round]);
        const TKey56 joined = {static_cast<std::uint8_t>((c[0] << 4) | (c[1] >> 4)),
                               static_cast<std::uint8_t>((c[1] << 4) | (c[2] >> 4)),
                               static_cast<std::uint8_t>((c[2] << 4) | (c[3] >> 4)),
                               static_cast<std::uint8_t>((c[3] << 4) | (d[0] & 0x0F)),
                               d[1],
                               d[2],
                               d[3]};
        PermutationChoose2(joined, SubKey_[round]);
    }
}

void TWCDESComp::Encry(const THalf& InData, const TSubKey& SubKey, THalf& OutData) {
    // E(R) XOR K as 48 bits on top of a word, S1's six bits first; each box's
    // six bits pick its entry of S and P combined.
    std::uint64_t bits = permuteBits<6>(InData, kExpansion);
    for (std::size_t i = 0; i < SubKey.size(); ++i) {
        bits ^= static_cast<std::uint64_t>(SubKey[i]) << (56 - 8 * i);
    }
    std::uint32_t out = 0;
    for (unsigned box = 0; box < 8; ++box) out |= kSpBoxes[box][(bits >> (58 - 6 * box)) & 0x3F];
    OutData = {static_cast<std::uint8_t>(out >> 24), static_cast<std::uint8_t>(out >> 16),
               static_cast<std::uint8_t>(out >> 8), static_cast<std::uint8_t>(out)};
}

void TWCDESComp::DesData(TDesMode DesMode, const TBlock& InData, TBlock& OutData) const {
    TBlock block = InData;
    InitPermutation(block);

    THalf left = {block[0], block[1], block[2], block[3]};
    THalf right = {block[4], block[5], block[6], block[7]};
    for (std::size_t round = 0; round < 16; ++round) {
        const std::size_t k = DesMode == TDesMode::dmEncry ? round : 15 - round;
        THalf f{};
        Encry(right, SubKey_[k], f);
        for (std::size_t i = 0; i < 4; ++i) f[i] ^= left[i];
        left = right;
        right = f;
    }

    // Output R16 L16 (the halves are swapped after the last round).
    for (std::size_t i = 0; i < 4; ++i) {
        block[i] = right[i];
        block[i + 4] = left[i];
    }
    ConversePermutation(block);
    OutData = block;
}

TWCDESComp::TBlock TWCDESComp::DesBlock(const TBlock& Key, const TBlock& Data, TDesMode Mode) {
    MakeKey(Key);
    TBlock out{};
    DesData(Mode, Data, out);
    return out;
}

// --- String layer -----------------------------------------------------------

TWCDESComp::TBlock TWCDESComp::KeyFromText(const std::string& Key) {
    // NUL-padded to at least 8 characters; the first 8 bytes are the key.
    TBlock key{};
    for (std::size_t i = 0; i < key.size() && i < Key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(Key[i]);
    }
    return key;
}

std::string TWCDESComp::EncryStr(const std::string& Str, const std::string& Key) {
    if (!Str.empty() && Str.back() == '\0') {
        throw platform::Exception("Error: the last char is NULL char.");
    }
    MakeKey(KeyFromText(Key));

    std::string result;
    result.reserve((Str.size() + 7) / 8 * 8);
    for (std::size_t pos = 0; pos < Str.size(); pos += 8) {
        TBlock in{};  // the NUL padding of the last block
        for (std::size_t i = 0; i < 8 && pos + i < Str.size(); ++i) {
            in[i] = static_cast<std::uint8_t>(Str[pos + i]);
        }
        TBlock out{};
        DesData(TDesMode::dmEncry, in, out);
        for (std::uint8_t b : out) result.push_back(static_cast<char>(b));
    }
    return result;
}

std::string TWCDESComp::DecryStr(const std::string& Str, const std::string& Key) {
    MakeKey(KeyFromText(Key));

    std::string result;
    result.reserve(Str.size() / 8 * 8);
    for (std::size_t pos = 0; pos + 8 <= Str.size(); pos += 8) {
        TBlock in{};
        for (std::size_t i = 0; i < 8; ++i) in[i] = static_cast<std::uint8_t>(Str[pos + i]);
        TBlock out{};
        DesData(TDesMode::dmDecry, in, out);
        for (std::uint8_t b : out) result.push_back(static_cast<char>(b));
    }
    while (!result.empty() && result.back() == '\0') result.pop_back();
    return result;
}

std::string TWCDESComp::EncryStrHex(const std::string& Str, const std::string& Key) {
    const std::string cipher = EncryStr(Str, Key);
    std::string hex;
    hex.reserve(cipher.size() * 2);
    for (char c : cipher) {
        const auto b = static_cast<unsigned char>(c);
        hex.push_back(kHexDigits[b >> 4]);
        hex.push_back(kHexDigits[b & 0x0F]);
    }
    return hex;
}

std::string TWCDESComp::DecryStrHex(const std::string& StrHex, const std::string& Key) {
    std::string bytes;
    bytes.reserve(StrHex.size() / 2);
    // Two characters at a time; a last single character is ignored.
    for (std::size_t pos = 0; pos + 2 <= StrHex.size(); pos += 2) {
        const int hi = hexValue(StrHex[pos]);
        const int lo = hexValue(StrHex[pos + 1]);
        if (hi < 0 || lo < 0) throw platform::Exception("Error: not a Hex String");
        bytes.push_back(static_cast<char>((hi << 4) | lo));
    }
    return DecryStr(bytes, Key);
}

}  // namespace qmv::monitor
