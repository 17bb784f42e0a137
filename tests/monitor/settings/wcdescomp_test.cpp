// Tests of the DES string cipher.
//
// Every expected cipher value below was computed independently with OpenSSL's
// legacy DES, e.g.
//   printf '0123456789ABCDEF' | xxd -r -p |
//     openssl enc -des-ecb -provider legacy -provider default -nopad -K 133457799BBCDFF1 | xxd -p
// and, for the string layer, with the text and key NUL-padded as the settings cipher
// describes (key: NULs to 8 bytes, first 8 kept; text: NULs to a multiple of 8).
#include "monitor/settings/Wcdescomp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"

namespace qmv::monitor {
namespace {

using TBlock = TWCDESComp::TBlock;

// Reads two hex digits per byte, so "0e32..." gives b[0] = 0x0e and b[1] = 0x32. Digits after the
// sixteenth are not looked at. With fourteen digits or fewer the read runs out of text, and substr
// or stoul throws instead of leaving zero bytes behind.
TBlock blockFromHex(const std::string& hex) {
    TBlock b{};
    for (std::size_t i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    }
    return b;
}

// Writes the high nibble of each byte first, so 0x85 becomes "85". The digits are lower case, and
// the tests compare the result as text, so expected values must be written in lower case too.
std::string blockToHex(const TBlock& b) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 0x0F]);
    }
    return s;
}

std::string toUpper(std::string s) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold above 0x7F.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Expects `call` to throw platform::Exception with exactly `message`.
template <typename F>
void expectError(F call, const std::string& message) {
    // Both failure reports are non-fatal, so the remaining checks of the calling test still run.
    // An exception of another type is not caught here and goes on to the test framework, which
    // fails the test.
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// --- Block layer: published DES test vectors --------------------------------

struct BlockVector {
    // Each field holds one block as sixteen lower-case hex digits. Plain and cipher serve both as
    // input and as the expected text of blockToHex, so an upper-case digit would fail the
    // comparison although the bytes are right.
    const char* key;
    const char* plain;
    const char* cipher;
};

// Sources: the classic worked example (133457799BBCDFF1); the
// 0E329232EA6D0D73 / 8787878787878787 example; FIPS 81 "Now is t" with key
// 0123456789ABCDEF; NIST SP 800-17 known-answer entries (variable plaintext,
// variable key); the all-zero and all-one keys; Rivest/SP 800-17 sample
// 7CA110454A1A6E57. All checked with OpenSSL (see the top of the file).
const BlockVector kBlockVectors[] = {
    {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
    {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "0000000000000001", "166b40b44aba4bd6"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"0000000000000000", "0000000000000000", "8ca64de9c1b123a7"},
    {"ffffffffffffffff", "ffffffffffffffff", "7359b2163e4edc58"},
    {"3000000000000000", "1000000000000001", "958e6e627a05557b"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
};

// The parameter is one row of kBlockVectors, so each vector is reported as a test of its own.
class DesBlockVectors : public ::testing::TestWithParam<BlockVector> {};

TEST_P(DesBlockVectors, EncryptsAndDecrypts) {
    const BlockVector& v = GetParam();
    TWCDESComp des;
    // Encryption and decryption share one object and one key, so the second call must not be
    // disturbed by what the first one left in the object.
    EXPECT_EQ(
        blockToHex(des.DesBlock(blockFromHex(v.key), blockFromHex(v.plain), TDesMode::dmEncry)),
        v.cipher);
    // Decryption starts from the cipher in the table, not from the result above. Two errors that
    // cancel each other out in a round trip would therefore still be seen.
    EXPECT_EQ(
        blockToHex(des.DesBlock(blockFromHex(v.key), blockFromHex(v.cipher), TDesMode::dmDecry)),
        v.plain);
}

INSTANTIATE_TEST_SUITE_P(Fips46, DesBlockVectors, ::testing::ValuesIn(kBlockVectors));

// Rivest, "Testing implementations of DES": X(i+1) = E(X(i), X(i)) for even i,
// D(X(i), X(i)) for odd i; from X0 = 9474B8E8C73BCA7D, X16 = 1B1A2DDB4C642438.
TEST(DesBlock, RivestIterativeTest) {
    TWCDESComp des;
    TBlock x = blockFromHex("9474b8e8c73bca7d");
    // The rounds i = 0 to 15 give eight encryptions and eight decryptions in turn. Each result is
    // both key and data of the next round, so a single wrong bit spreads through the rest and
    // comparing the last value is enough.
    for (int i = 0; i < 16; ++i) {
        x = des.DesBlock(x, x, i % 2 == 0 ? TDesMode::dmEncry : TDesMode::dmDecry);
    }
    EXPECT_EQ(blockToHex(x), "1b1a2ddb4c642438");
}

TEST(DesBlock, ParityBitsOfTheKeyAreIgnored) {
    TWCDESComp des;
    const TBlock plain = blockFromHex("0123456789abcdef");
    const TBlock withParity = blockFromHex("133457799bbcdff1");
    TBlock flipped = withParity;
    // The lowest bit of each key byte is its parity bit: 0x13 becomes 0x12 and 0xf1 becomes 0xf0.
    // DES leaves these eight bits out when it selects the 56 key bits, so both keys must give the
    // same subkeys and the same cipher.
    for (auto& b : flipped) b ^= 0x01;
    EXPECT_EQ(des.DesBlock(withParity, plain, TDesMode::dmEncry),
              des.DesBlock(flipped, plain, TDesMode::dmEncry));
}

TEST(DesBlock, WeakKeyEncryptionIsAnInvolution) {
    TWCDESComp des;
    // Without the parity bits this key is all zeros, so the sixteen subkeys are equal. Decryption
    // only uses the subkeys in reverse order, which changes nothing here, so encrypting twice
    // leads back to the plain block.
    const TBlock key = blockFromHex("0101010101010101");
    const TBlock plain = blockFromHex("0123456789abcdef");
    const TBlock once = des.DesBlock(key, plain, TDesMode::dmEncry);
    // Rules out a block function that returns its input unchanged, which would also pass the next
    // check.
    EXPECT_NE(once, plain);
    EXPECT_EQ(des.DesBlock(key, once, TDesMode::dmEncry), plain);
}

// Reaches the protected block steps.
class DesProbe : public TWCDESComp {
  public:
    using TWCDESComp::CycleMove;
    using TWCDESComp::Si;
};

// The first argument counts the boxes from zero, so 0 is S1 and 7 is S8. Of the six input bits the
// first and last form the row and the four between them the column: 0b100001 has outer bits 1 and
// 1, which is row 3, and middle bits 0000, which is column 0.
TEST(DesBlock, SiTakesRowFromOuterBitsAndColumnFromMiddleBits) {
    // The example of FIPS 46: S1 of 011011 is row 1, column 13, value 5.
    EXPECT_EQ(DesProbe::Si(0, 0b011011), 5);
    EXPECT_EQ(DesProbe::Si(0, 0b000000), 14);  // S1 row 0 column 0
    EXPECT_EQ(DesProbe::Si(0, 0b111111), 13);  // S1 row 3 column 15
    EXPECT_EQ(DesProbe::Si(7, 0b100001), 2);   // S8 row 3 column 0
}

TEST(DesBlock, CycleMoveRotatesA28BitHalf) {
    // The 28 bits sit right-aligned in the four bytes, so the upper four bits of the first byte
    // are not part of the half. As a number this value is 0x8000001.
    TWCDESComp::THalf h = {0x08, 0x00, 0x00, 0x01};  // top and bottom bit of 28
    // The move goes to the left and wraps at bit 27: the top bit comes round to bit 0 and the
    // bottom bit goes to bit 1, which gives 0x0000003.
    DesProbe::CycleMove(h, 1);
    EXPECT_EQ(h, (TWCDESComp::THalf{0x00, 0x00, 0x00, 0x03}));
    // CycleMove changes its argument in place, so this step continues from 0x3 and reaches 0xC,
    // not from the starting value.
    DesProbe::CycleMove(h, 2);
    EXPECT_EQ(h, (TWCDESComp::THalf{0x00, 0x00, 0x00, 0x0C}));
    // With all 28 bits set a rotation must change nothing. A bit that slipped into the unused
    // upper half of the first byte would turn 0x0F into something larger.
    TWCDESComp::THalf all = {0x0F, 0xFF, 0xFF, 0xFF};
    DesProbe::CycleMove(all, 2);
    EXPECT_EQ(all, (TWCDESComp::THalf{0x0F, 0xFF, 0xFF, 0xFF}));
}

// The position tables hold the standard's numbers less one, because the code counts bits from
// zero. The S-box entries are output values, not positions, so 14 and 11 stand as they are in the
// standard.
TEST(DesTables, AreTheStandardsTablesCountedFromZero) {
    EXPECT_EQ(BitIP.front(), 57);  // FIPS: 58
    EXPECT_EQ(BitIP.back(), 6);    // FIPS: 7
    EXPECT_EQ(BitCP.front(), 39);  // FIPS: 40
    EXPECT_EQ(BitExp.front(), 31);
    EXPECT_EQ(BitPM.front(), 15);
    EXPECT_EQ(BitPMC1.front(), 56);
    EXPECT_EQ(BitPMC2.back(), 31);
    EXPECT_EQ(sBox[0][0], 14);
    EXPECT_EQ(sBox[7][63], 11);
    // The sixteen shifts add up to 28, the length of a key half, so after the last round both
    // halves are back where they began.
    EXPECT_EQ(BitMove,
              (std::array<std::uint8_t, 16>{1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1}));
}

// --- String layer: cross-checked with OpenSSL -------------------------------

struct StringCase {
    // The name becomes part of the test's name, so it must be unique in the list and made of
    // letters and digits. Text and key are std::string because some rows contain NUL bytes and
    // give their length explicitly.
    const char* name;
    std::string text;
    std::string key;
    std::string hex;
};

// Hands out one vector that is built on the first call and lives until the program ends. The
// cipher lengths follow from the padding: "Pelto" fills one block, 16 digits; "root@localhost" has
// 14 characters and needs two, 32 digits; the default subject has 33 characters and needs five, 80
// digits.
const std::vector<StringCase>& stringCases() {
    static const std::vector<StringCase> cases = {
        {"Empty", "", "KORMUND", ""},
        {"DefaultPassword", "Pelto", "KORMUND", "b28e4cd7b33b3268"},
        {"ExactlyOneBlock", "12345678", "KORMUND", "97385f8ba59013e5"},
        {"DefaultSubject", "System Temperature or Fan Alarm!!", "KORMUND",
         "029dcb7b82dca0fd5901a705001ab983113557c1652a01af546da6d77d1d924ef282f6285649f88b"},
        {"EmptyKey", "hello", "", "6eff9dee14c40f43"},
        {"EightNulKey", "hello", std::string(8, '\0'), "6eff9dee14c40f43"},
        {"NulInside", std::string("a\0b", 3), "KORMUND", "a679e90a0ac3510a"},
        {"EightCharKey", "root@localhost", "abcdefgh", "87281012d28e7ac2cedfd4153cf13d90"},
        {"LongKeyCut", "root@localhost", "abcdefghXYZ", "87281012d28e7ac2cedfd4153cf13d90"},
        {"HighBytes", "\xff\x80\x01 mixed", "KORMUND", "b6f1a9ec7d6aa52847fbc803235434b6"},
        // The 7-character key gets one NUL; the parity bits are ignored, so a
        // key differing only in the low bit of every byte is the same key.
        {"SevenCharKeyOneNul", "Pelto", std::string("KORMUND\0", 8), "b28e4cd7b33b3268"},
        {"KeyLowBitsIgnored", "Pelto", std::string("JNSLTOE\x01", 8), "b28e4cd7b33b3268"},
        // The key text becomes its first eight bytes, NUL-padded: what follows
        // a NUL inside them still counts as padding, the eighth byte counts.
        {"SevenCharKey", "root@localhost", "KORMUND", "c043ff46fc4c4cb56722746f8b0fbbfb"},
        {"NulPaddedKey", "root@localhost", std::string("KORMUND\0", 8),
         "c043ff46fc4c4cb56722746f8b0fbbfb"},
        {"KeyTailAfterNul", "root@localhost", std::string("KORMUND\0tail", 12),
         "c043ff46fc4c4cb56722746f8b0fbbfb"},
        {"EighthKeyByteCounts", "root@localhost", "KORMUNDX", "b94eb2dc27dfa16232f40386f2008ecd"},
        {"EmptyKeyLongText", "root@localhost", "", "b2c737ab904cb0f7c6d3abbd138decf4"},
        {"EightNulKeyLongText", "root@localhost", std::string(8, '\0'),
         "b2c737ab904cb0f7c6d3abbd138decf4"},
    };
    return cases;
}

class DesStringCases : public ::testing::TestWithParam<StringCase> {};

TEST_P(DesStringCases, EncryStrHexMatchesOpenSsl) {
    const StringCase& c = GetParam();
    TWCDESComp des;
    EXPECT_EQ(des.EncryStrHex(c.text, c.key), c.hex);
}

TEST_P(DesStringCases, DecryStrHexGivesTheTextBack) {
    const StringCase& c = GetParam();
    TWCDESComp des;
    // The padding must go while a NUL inside the text stays: the row NulInside has to come back
    // with three characters, not one and not eight.
    EXPECT_EQ(des.DecryStrHex(c.hex, c.key), c.text);
    EXPECT_EQ(des.DecryStrHex(toUpper(c.hex), c.key), c.text);
    std::string mixed = c.hex;
    // Turns the first digit of each pair into upper case, so that "cb" is read as "Cb". This
    // covers pairs that mix both cases within one byte. For the empty row the loop does not run.
    for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = toUpper(mixed.substr(i, 1))[0];
    EXPECT_EQ(des.DecryStrHex(mixed, c.key), c.text);
}

INSTANTIATE_TEST_SUITE_P(OpenSsl, DesStringCases, ::testing::ValuesIn(stringCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- String layer: edge cases of the string layer -----------------------------------

TEST(DesString, EmptyTextEncryptsToEmptyText) {
    TWCDESComp des;
    // Empty text gives no block at all, not a block of padding, and empty cipher text gives empty
    // text back without an error.
    EXPECT_EQ(des.EncryStr("", "KORMUND"), "");
    EXPECT_EQ(des.EncryStrHex("", "KORMUND"), "");
    EXPECT_EQ(des.DecryStrHex("", "KORMUND"), "");
    EXPECT_EQ(des.DecryStr("", "KORMUND"), "");
}

TEST(DesString, HexLengthIsSixteenDigitsPerStartedBlock) {
    TWCDESComp des;
    EXPECT_EQ(des.EncryStrHex(std::string(8, 'x'), "KORMUND").size(), 16u);
    EXPECT_EQ(des.EncryStrHex(std::string(9, 'x'), "KORMUND").size(), 32u);
    for (std::size_t n = 0; n <= 40; ++n) {
        // The expression rounds up to whole blocks: 0 stays 0, 1 and 8 give 8, and 9 gives 16. A
        // text that already fills its last block gets no extra one.
        EXPECT_EQ(des.EncryStr(std::string(n, 'q'), "k").size(), (n + 7) / 8 * 8) << n;
        EXPECT_EQ(des.EncryStrHex(std::string(n, 'q'), "k").size(), 16 * ((n + 7) / 8)) << n;
    }
}

TEST(DesString, OutputIsLowerCaseHex) {
    TWCDESComp des;
    const std::string hex = des.EncryStrHex("System Temperature or Fan Alarm!!", "KORMUND");
    EXPECT_TRUE(std::all_of(hex.begin(), hex.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    })) << hex;
}

TEST(DesString, OddLengthHexIgnoresTheLastDigit) {
    TWCDESComp des;
    // Seventeen digits make eight full pairs and a single 7 left over, and the eight pairs are the
    // cipher of "Pelto".
    EXPECT_EQ(des.DecryStrHex("b28e4cd7b33b32687", "KORMUND"), "Pelto");
    // The last single character is ignored, not examined.
    EXPECT_EQ(des.DecryStrHex("b28e4cd7b33b3268z", "KORMUND"), "Pelto");
    // One digit alone makes no pair, so there are no bytes to decrypt and the result is empty
    // instead of an error.
    EXPECT_EQ(des.DecryStrHex("7", "KORMUND"), "");
}

TEST(DesString, PartialTrailingBlockIsDropped) {
    TWCDESComp des;
    const std::string hex = des.EncryStrHex("ABCDEFGHIJ", "KORMUND");
    // The cuts below count on two blocks of sixteen digits, since ten characters are padded to
    // sixteen bytes. With another length they would test something else, so the test stops here.
    ASSERT_EQ(hex.size(), 32u);
    EXPECT_EQ(des.DecryStrHex(hex, "KORMUND"), "ABCDEFGHIJ");
    EXPECT_EQ(des.DecryStrHex(hex.substr(0, 30), "KORMUND"), "ABCDEFGH");  // 15 bytes
    // The tail is valid hex but only three bytes long. It is dropped without an error, and the
    // full block before it is still decrypted.
    EXPECT_EQ(des.DecryStrHex(hex.substr(0, 16) + "a1b2c3", "KORMUND"), "ABCDEFGH");
    EXPECT_EQ(des.DecryStrHex(hex.substr(0, 14), "KORMUND"), "");  // 7 bytes
    EXPECT_EQ(des.DecryStr(std::string(7, 'x'), "KORMUND"), "");
}

TEST(DesString, TextEndingInNulIsRefused) {
    TWCDESComp des;
    // Decryption removes trailing NULs, so a text that ends in one could not come back unchanged.
    // Encryption refuses it, through EncryStr and EncryStrHex alike.
    const std::string message = "Error: the last char is NULL char.";
    expectError([&] { des.EncryStr(std::string("abc\0", 4), "KORMUND"); }, message);
    expectError([&] { des.EncryStrHex(std::string("abc\0", 4), "KORMUND"); }, message);
    expectError([&] { des.EncryStr(std::string(1, '\0'), "KORMUND"); }, message);
    // The length is already a multiple of eight and the key is empty, so neither padding nor the
    // key decides here, only the last character.
    expectError([&] { des.EncryStr(std::string(8, '\0'), ""); }, message);
}

TEST(DesString, NonHexCharacterIsRefused) {
    TWCDESComp des;
    const std::string message = "Error: not a Hex String";
    // The signs and the 0x prefix are listed because the standard number conversions accept them,
    // while here only hex digits count. In "b28e4cd7b33b3268gg" the bad pair follows a complete
    // block, in a tail that would be dropped, and it is refused all the same.
    for (const std::string bad : {"zz", "0g", "g0", "b2d51318 71f9508", "0x12", "+1", "-1",
                                  "b28e4cd7b33b3268gg", "\xff\xff"}) {
        SCOPED_TRACE(bad);
        expectError([&] { des.DecryStrHex(bad, "KORMUND"); }, message);
    }
    // The NUL is the third of six characters. A scan that took it for the end of the string would
    // see only the valid "00".
    expectError([&] { des.DecryStrHex(std::string("00\0 00", 6), "KORMUND"); }, message);
}

TEST(DesString, NulsInsideTheTextAreKept) {
    TWCDESComp des;
    // The three texts have a NUL in the middle, NULs at the start, and a whole block of NULs
    // between two others. Each ends in another character, as encryption requires.
    for (const std::string& text : {std::string("a\0b", 3), std::string("\0\0x", 3),
                                    std::string("12345678\0\0\0\0\0\0\0\0z", 17)}) {
        EXPECT_EQ(des.DecryStrHex(des.EncryStrHex(text, "KORMUND"), "KORMUND"), text);
    }
}

TEST(DesString, DecryptionRemovesEveryTrailingNul) {
    TWCDESComp des;
    const TBlock key = {'K', 'O', 'R', 'M', 'U', 'N', 'D', 0};
    // The cipher is put together block by block with DesBlock, because EncryStr refuses a text
    // that ends in NUL. The key array is "KORMUND" padded to eight bytes, the same key that the
    // string call derives.
    const TBlock first = des.DesBlock(key, {'a', 'b', 0, 0, 0, 0, 0, 0}, TDesMode::dmEncry);
    const TBlock second = des.DesBlock(key, {0, 0, 0, 0, 0, 0, 0, 0}, TDesMode::dmEncry);
    std::string cipher(first.begin(), first.end());
    cipher.append(second.begin(), second.end());
    // The sixteen decrypted bytes are "ab" and fourteen NULs, eight of them filling the second
    // block. Stripping therefore has to go back across the block boundary and not stop after the
    // last block.
    EXPECT_EQ(des.DecryStr(cipher, "KORMUND"), "ab");
}

// A single object is used with two keys in changing order and in both directions. Subkeys kept
// from an earlier call would make the repeated encryption or one of the decryptions come out
// wrong.
TEST(DesString, SubkeysFollowTheKeyOfEachCall) {
    TWCDESComp des;
    const std::string a = des.EncryStrHex("Pelto", "KORMUND");
    const std::string b = des.EncryStrHex("Pelto", "other");
    EXPECT_NE(a, b);
    EXPECT_EQ(des.EncryStrHex("Pelto", "KORMUND"), a);
    EXPECT_EQ(des.DecryStrHex(b, "other"), "Pelto");
    EXPECT_EQ(des.DecryStrHex(a, "KORMUND"), "Pelto");
}

TEST(DesString, RoundTripOverARangeOfTexts) {
    TWCDESComp des;
    // The keys are empty, shorter than eight bytes, exactly eight, longer, and one that starts
    // with a NUL and has bytes above 0x7F.
    const std::vector<std::string> keys = {
        "", "K", "KORMUND", "abcdefgh", "a much longer key", std::string("\0\xff\x80", 3)};
    // The lengths 0 to 70 run from no block to nine blocks and meet each possible fill of the last
    // block several times.
    for (std::size_t len = 0; len <= 70; ++len) {
        std::string text;
        for (std::size_t i = 0; i < len; ++i) {
            // Since 37 is odd, no byte value repeats within one text, and the length shifts the
            // start. NULs and bytes above 0x7F thus turn up at different places in the blocks.
            text.push_back(static_cast<char>((i * 37 + len * 11) % 256));
        }
        if (!text.empty() && text.back() == '\0') text.back() = '!';
        for (const std::string& key : keys) {
            const std::string hex = des.EncryStrHex(text, key);
            EXPECT_EQ(des.DecryStrHex(hex, key), text) << "length " << len;
            EXPECT_EQ(des.DecryStr(des.EncryStr(text, key), key), text) << "length " << len;
        }
    }
}

}  // namespace
}  // namespace qmv::monitor
