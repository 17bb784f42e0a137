// DES string cipher: turns a text into DES cipher text and back and
// wraps the result in lowercase hexadecimal so that it can stand as an INI
// value. The block cipher is FIPS 46-3 DES, unchanged; the string layer (key
// from text, NUL padding, ECB, hexadecimal form, errors) is this component's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qmv::monitor {

// FIPS 46-3 tables with bit positions counted from 0. Bit i of a block lies
// in byte i / 8 under the mask 0x80 >> (i % 8). Every permutation table says,
// for each output bit, which input bit it takes.
// clang-format off

// Initial permutation IP (64 bits -> 64 bits).
inline constexpr std::array<std::uint8_t, 64> BitIP = {
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7,
    56, 48, 40, 32, 24, 16,  8,  0,
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6};

// Final permutation IP^-1 (64 bits -> 64 bits).
inline constexpr std::array<std::uint8_t, 64> BitCP = {
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25,
    32,  0, 40,  8, 48, 16, 56, 24};

// Expansion E (32 bits -> 48 bits).
inline constexpr std::array<std::uint8_t, 48> BitExp = {
    31,  0,  1,  2,  3,  4,
     3,  4,  5,  6,  7,  8,
     7,  8,  9, 10, 11, 12,
    11, 12, 13, 14, 15, 16,
    15, 16, 17, 18, 19, 20,
    19, 20, 21, 22, 23, 24,
    23, 24, 25, 26, 27, 28,
    27, 28, 29, 30, 31,  0};

// Permutation P (32 bits -> 32 bits).
inline constexpr std::array<std::uint8_t, 32> BitPM = {
    15,  6, 19, 20, 28, 11, 27, 16,
     0, 14, 22, 25,  4, 17, 30,  9,
     1,  7, 23, 13, 31, 26,  2,  8,
    18, 12, 29,  5, 21, 10,  3, 24};

// The eight S-boxes S1..S8, each stored row by row (4 rows of 16 columns).
inline constexpr std::array<std::array<std::uint8_t, 64>, 8> sBox = {{
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11}}};

// Permuted choice 1 (64 key bits -> 56 bits; the low bit of each byte is dropped).
inline constexpr std::array<std::uint8_t, 56> BitPMC1 = {
    56, 48, 40, 32, 24, 16,  8,
     0, 57, 49, 41, 33, 25, 17,
     9,  1, 58, 50, 42, 34, 26,
    18, 10,  2, 59, 51, 43, 35,
    62, 54, 46, 38, 30, 22, 14,
     6, 61, 53, 45, 37, 29, 21,
    13,  5, 60, 52, 44, 36, 28,
    20, 12,  4, 27, 19, 11,  3};

// Permuted choice 2 (56 bits -> 48-bit subkey).
inline constexpr std::array<std::uint8_t, 48> BitPMC2 = {
    13, 16, 10, 23,  0,  4,
     2, 27, 14,  5, 20,  9,
    22, 18, 11,  3, 25,  7,
    15,  6, 26, 19, 12,  1,
    40, 51, 30, 36, 46, 54,
    29, 39, 50, 44, 32, 47,
    43, 48, 38, 55, 33, 52,
    45, 41, 49, 35, 28, 31};

// Left-shift counts of the key schedule, one per round.
inline constexpr std::array<std::uint8_t, 16> BitMove = {
    1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// clang-format on

// dmEncry uses subkeys 1 to 16, dmDecry subkeys 16 to 1.
enum class TDesMode : std::uint8_t { dmEncry, dmDecry };

class TWCDESComp {
  public:
    using TBlock = std::array<std::uint8_t, 8>;   // one 64-bit block (or key)
    using THalf = std::array<std::uint8_t, 4>;    // 32-bit half block / 28-bit key half
    using TSubKey = std::array<std::uint8_t, 6>;  // 48 bits
    using TKey56 = std::array<std::uint8_t, 7>;   // output of PC-1

    TWCDESComp() = default;

    // Encrypts the text (NUL-padded to a multiple of 8) with the key text in
    // ECB mode. Throws platform::Exception("Error: the last char is NULL char.")
    // when the text ends in a NUL character.
    std::string EncryStr(const std::string& Str, const std::string& Key);
    // Decrypts every complete 8-byte block and removes all trailing NULs.
    std::string DecryStr(const std::string& Str, const std::string& Key);
    // EncryStr as lowercase hexadecimal text, two digits per byte.
    std::string EncryStrHex(const std::string& Str, const std::string& Key);
    // Reads hexadecimal text (either case; a last single digit is ignored) and
    // decrypts it. Throws platform::Exception("Error: not a Hex String").
    std::string DecryStrHex(const std::string& StrHex, const std::string& Key);

    // Block-layer entry: the 8-byte DES key as it stands, one block, one mode.
    // Used by the known-answer tests; the string layer does not call it.
    TBlock DesBlock(const TBlock& Key, const TBlock& Data, TDesMode Mode);

  protected:
    static void InitPermutation(TBlock& InOutData);
    static void ConversePermutation(TBlock& InOutData);
    static void Expand(const THalf& InData, TSubKey& OutData);
    static void Permutation(THalf& InOutData);
    // Box number 0..7 and a 6-bit input; returns the 4-bit output.
    static std::uint8_t Si(std::uint8_t S, std::uint8_t InByte);
    static void PermutationChoose1(const TBlock& InData, TKey56& OutData);
    static void PermutationChoose2(const TKey56& InData, TSubKey& OutData);
    // Rotates a 28-bit half (top 4 bits in the low nibble of the first byte)
    // left by Steps steps of 1.
    static void CycleMove(THalf& InData, std::uint8_t Steps);
    void MakeKey(const TBlock& InKey);
    // The round function f: expand, XOR subkey, S-boxes, P.
    static void Encry(const THalf& InData, const TSubKey& SubKey, THalf& OutData);
    void DesData(TDesMode DesMode, const TBlock& InData, TBlock& OutData) const;

  private:
    static TBlock KeyFromText(const std::string& Key);

    std::array<TSubKey, 16> SubKey_{};
};

}  // namespace qmv::monitor
