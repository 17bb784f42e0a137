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

// Output bit i takes input bit table[i].
template <std::size_t OutBytes, std::size_t InBytes, std::size_t N>
constexpr std::array<std::uint8_t, OutBytes> permute(const std::array<std::uint8_t, InBytes>& in,
                                                     const std::array<std::uint8_t, N>& table) {
    static_assert(N == OutBytes * 8);
    const std::uint8_t* src = in.data();
    const std::uint8_t* pos = table.data();
    std::array<std::uint8_t, OutBytes> out{};
    for (std::size_t o = 0; o < OutBytes; ++o) {
        unsigned byte = 0;
        for (std::size_t b = 0; b < 8; ++b, ++pos) {
            byte = (byte << 1) | ((src[*pos / 8] >> (7 - *pos % 8)) & 1u);
        }
        out[o] = static_cast<std::uint8_t>(byte);
    }
    return out;
}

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
    InOutData = permute<8>(InOutData, BitIP);
}

void TWCDESComp::ConversePermutation(TBlock& InOutData) {
    InOutData = permute<8>(InOutData, BitCP);
}

void TWCDESComp::Expand(const THalf& InData, TSubKey& OutData) {
    OutData = permute<6>(InData, BitExp);
}

void TWCDESComp::Permutation(THalf& InOutData) {
    InOutData = permute<4>(InOutData, BitPM);
}

std::uint8_t TWCDESComp::Si(std::uint8_t S, std::uint8_t InByte) {
    // Row: the first and last of the six input bits; column: the middle four.
    const unsigned row = ((InByte & 0x20u) >> 4) | (InByte & 0x01u);
    const unsigned col = (InByte >> 1) & 0x0Fu;
    return sBox[S & 0x07u][row * 16 + col];
}

void TWCDESComp::PermutationChoose1(const TBlock& InData, TKey56& OutData) {
    OutData = permute<7>(InData, BitPMC1);
}

void TWCDESComp::PermutationChoose2(const TKey56& InData, TSubKey& OutData) {
    OutData = permute<6>(InData, BitPMC2);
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
    TSubKey expanded{};
    Expand(InData, expanded);
    for (std::size_t i = 0; i < 6; ++i) expanded[i] ^= SubKey[i];

    // The 48 bits as a number, S1's six bits on top.
    std::uint64_t bits = 0;
    for (std::uint8_t b : expanded) bits = (bits << 8) | b;
    std::uint32_t out = 0;
    for (unsigned box = 0; box < 8; ++box) {
        const auto six = static_cast<std::uint8_t>((bits >> (42 - 6 * box)) & 0x3F);
        out = (out << 4) | Si(static_cast<std::uint8_t>(box), six);
    }
    THalf substituted = {static_cast<std::uint8_t>(out >> 24), static_cast<std::uint8_t>(out >> 16),
                         static_cast<std::uint8_t>(out >> 8), static_cast<std::uint8_t>(out)};
    Permutation(substituted);
    OutData = substituted;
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
