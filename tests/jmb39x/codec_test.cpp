// CRC, checksum, scrambler and the block formats of the mailbox.
#include <gtest/gtest.h>

#include "jmb39x/JmbBlocks.h"
#include "jmb39x/JmbCodec.h"

namespace qmv::jmb39x {
namespace {

// Bytes 3, 10, 17 and so on, modulo 256. As 7 is odd, no value repeats within 256 bytes, so
// swapped or skipped bytes change the result.
JmbBlock testData() {
    JmbBlock b;
    for (uint32_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(7 * i + 3);
    return b;
}

// Reference values from tests/jmb39x/data/crc-vectors.py (python3-crcmod),
// kept as a table so the test needs no interpreter.
TEST(JmbCodec, CrcMatchesAnIndependentImplementation) {
    const JmbBlock data = testData();
    // Lengths count 32-bit words. No words give back the start value 0x52325032, and 127 words are
    // the 508 bytes in front of a block's own CRC.
    const struct {
        size_t words;
        uint32_t crc;
    } vectors[] = {
        {0, 0x52325032}, {1, 0x06C11FCA}, {2, 0x67D56836}, {16, 0xFF646687}, {127, 0x82C752D1}};
    for (const auto& v : vectors) EXPECT_EQ(jmbCrc(data.data(), v.words), v.crc) << v.words;
    const JmbBlock zero{};
    EXPECT_EQ(jmbCrc(zero.data(), 127), 0x5041BCA6u);
}

TEST(JmbCodec, ScramblingTwiceGivesTheBlockBackAndInPlaceWorks) {
    const JmbBlock plain = testData();
    JmbBlock once, twice;
    jmbScramble(plain.data(), once.data(), kJmbBlockSize);
    EXPECT_NE(once, plain);
    // The same call scrambles and unscrambles, so there is no separate decoder to keep in step.
    jmbScramble(once.data(), twice.data(), kJmbBlockSize);
    EXPECT_EQ(twice, plain);
    JmbBlock inPlace = plain;
    jmbScramble(inPlace.data(), inPlace.data(), kJmbBlockSize);
    EXPECT_EQ(inPlace, once);
}

TEST(JmbCodec, ScramblerFirstWordIsTheSeedThroughTheTaps) {
    // State 0x52325032: output bit k is state bit P[k].
    const int taps[32] = {11, 31, 13, 21, 7,  16, 0,  19, 4,  26, 6,  15, 24, 2,  14, 28,
                          12, 5,  20, 10, 22, 1,  17, 9,  29, 3,  25, 8,  18, 23, 30, 27};
    uint32_t expected = 0;
    // For k = 3 the tap is state bit 21, which is set in 0x52325032, so output bit 3 is set; for k
    // = 0 it is bit 11, which is clear.
    for (int k = 0; k < 32; ++k) expected |= ((0x52325032u >> taps[k]) & 1u) << k;
    // Scrambling zeros leaves the scrambler's own output visible.
    const JmbBlock zero{};
    JmbBlock out;
    jmbScramble(zero.data(), out.data(), 8);
    EXPECT_EQ(le32(out.data()), expected);
    // The second word uses the state clocked 32 times, not the seed again.
    EXPECT_NE(le32(out.data() + 4), expected);
}

TEST(JmbCodec, ChecksumAddsEvenOrOddWordsWithWrapAround) {
    JmbBlock b{};
    // Even words sit at offsets 0 and 8, odd ones at 4 and 12. The even sum 0xFFFFFFFF + 2 wraps
    // to 1, and the odd sum is 5 + 7 = 12.
    put32(b.data() + 0, 0xFFFFFFFF);
    put32(b.data() + 8, 2);
    put32(b.data() + 4, 5);
    put32(b.data() + 12, 7);
    EXPECT_EQ(jmbChecksum(b.data(), kJmbBlockSize, false), 1u);
    EXPECT_EQ(jmbChecksum(b.data(), kJmbBlockSize, true), 12u);
    // Eight bytes hold words 0 and 1, so the even sum has word 0 alone.
    EXPECT_EQ(jmbChecksum(b.data(), 8, false), 0xFFFFFFFFu);  // stops below the length
}

TEST(JmbBlocks, WakeBlockOfEachTypeSumsToZeroAndCarriesItsCrc) {
    const uint32_t codes[4] = {0x689705F3, 0xE00C523A, 0x3C75A80B, 0x0388E337};
    for (int type = 0; type < 4; ++type) {
        JmbBlock b;
        buildJmbWake(type, b);
        EXPECT_EQ(le32(b.data()), 0x197B0325u);
        EXPECT_EQ(le32(b.data() + 4), codes[type]);
        EXPECT_EQ(le32(b.data() + 8) | le32(b.data() + 12), 0u);
        EXPECT_EQ(b[16], 0x10);
        EXPECT_EQ(b[255], 0xFF);
        EXPECT_EQ(b[256], 0x00);
        // The filler from offset 16 repeats the low byte of its own offset: 503 gives 0xF7.
        EXPECT_EQ(b[503], static_cast<uint8_t>(503));
        // The CRC is word 127, an odd one, so storing it doesn't disturb the zero sum of the even
        // words.
        EXPECT_EQ(jmbChecksum(b.data(), kJmbBlockSize, false), 0u) << type;
        EXPECT_EQ(le32(b.data() + 508), jmbCrc(b.data(), 127));
    }
}

struct Placement {
    // Class, code, then the parameters, as a caller passes them.
    std::vector<uint8_t> command;
    std::vector<std::pair<int, uint8_t>> expected;  // block offset, byte
};

TEST(JmbBlocks, BuilderPlacesParametersPerCommand) {
    // Where parameters go depends on the command. 2,3 puts four at offset 12 and the rest at 16;
    // 2,4 puts two at 12 and the third at 16; 2,2 and 3,2 store their one parameter at both
    // places. 1,6 has none but still gets a 1 at 12. A command without a rule of its own, such as
    // 9,9, has them all from 16.
    const Placement cases[] = {
        {{2, 3, 1, 2, 3, 4, 5, 6}, {{12, 1}, {15, 4}, {16, 5}, {17, 6}}},
        {{1, 2, 0x0A, 0x00}, {{12, 0x0A}, {13, 0}, {16, 0}}},
        {{3, 6, 7, 8}, {{12, 7}, {13, 8}}},
        {{2, 4, 1, 2, 3}, {{12, 1}, {13, 2}, {16, 3}}},
        {{1, 4, 1, 2, 3, 4, 5}, {{12, 1}, {15, 4}, {16, 0}}},
        {{4, 1, 0, 0, 0xC7}, {{12, 1}, {18, 0xC7}}},
        {{4, 1, 0, 0, 0xC6}, {{12, 0}, {18, 0xC6}}},
        {{1, 6}, {{12, 1}}},
        {{2, 2, 3}, {{12, 3}, {16, 3}}},
        {{3, 2, 4}, {{12, 4}, {16, 4}}},
        {{1, 3, 0xFF, 0xFF}, {{12, 0}, {16, 0xFF}, {17, 0xFF}}},
        {{9, 9, 1, 2}, {{12, 0}, {16, 1}, {17, 2}}},
    };
    for (const auto& c : cases) {
        JmbBlock b;
        // 77 is the sequence number, stored at offset 4; false asks for an ordinary command that
        // expects a reply.
        ASSERT_TRUE(buildJmbCommand(c.command.data(), static_cast<uint32_t>(c.command.size()), 77,
                                    false, b));
        EXPECT_EQ(le32(b.data()), 0x197B0322u);
        EXPECT_EQ(le32(b.data() + 4), 77u);
        EXPECT_EQ(b[8], 0);
        EXPECT_EQ(b[9], c.command[0]);
        EXPECT_EQ(b[10], c.command[1]);
        // A reply has its status here, with 0 for success, so a command read back unanswered does
        // not pass for a reply.
        EXPECT_EQ(b[11], 0xFF);
        for (auto [offset, value] : c.expected)
            EXPECT_EQ(b[offset], value)
                << int(c.command[0]) << "," << int(c.command[1]) << " @" << offset;
        EXPECT_EQ(le16(b.data() + 506), (c.command[0] == 1 && c.command[1] == 1) ? 0 : 10);
        EXPECT_EQ(le32(b.data() + 508), jmbCrc(b.data(), 127));
    }
}

TEST(JmbBlocks, BuilderKeepsOverlongParametersInsideTheBlock) {
    // The generic layout has room from offset 16 to 505, which is 490 of these 1000 parameter
    // bytes. The rest is dropped and the call still succeeds, while the word at 506 and the CRC
    // behind it stay intact.
    std::vector<uint8_t> command(2 + 1000, 0xAB);
    command[0] = 9;
    command[1] = 9;
    JmbBlock b;
    ASSERT_TRUE(
        buildJmbCommand(command.data(), static_cast<uint32_t>(command.size()), 1, false, b));
    EXPECT_EQ(b[505], 0xAB);
    EXPECT_EQ(le16(b.data() + 506), 10);
    // Class and code are the least a command can have.
    const uint8_t tooShort[1] = {1};
    EXPECT_FALSE(buildJmbCommand(tooShort, 1, 1, false, b));
    EXPECT_FALSE(buildJmbCommand(nullptr, 4, 1, false, b));
}

TEST(JmbBlocks, NoReplyCommandCarriesTheLibraryFlag) {
    const uint8_t command[2] = {3, 4};
    JmbBlock b;
    buildJmbCommand(command, 2, 1, true, b);
    EXPECT_EQ(b[12], 1);
    buildJmbCommand(command, 2, 1, false, b);
    EXPECT_EQ(b[12], 0);
}

// A reply whose bytes equal their offsets, so a test can tell from a data byte where it was copied
// from. The magic and CRC places keep this pattern too; a match therefore rests on sequence,
// class, code and status.
JmbBlock reply(uint32_t sequence, uint8_t cls, uint8_t code, uint8_t status) {
    JmbBlock b;
    for (uint32_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
    b[0] = 0x5A;
    put32(b.data() + 4, sequence);
    b[9] = cls;
    b[10] = code;
    b[11] = status;
    return b;
}

TEST(JmbBlocks, ReplyThatDoesNotMatchIsRefusedAndGivesNoData) {
    // One good reply, then one each with the wrong sequence, class, code and status.
    const struct {
        JmbBlock block;
        bool ok;
    } cases[] = {
        {reply(5, 1, 1, 0), true},  {reply(6, 1, 1, 0), false}, {reply(5, 2, 1, 0), false},
        {reply(5, 1, 2, 0), false}, {reply(5, 1, 1, 1), false},
    };
    for (const auto& c : cases) {
        JmbReply data;
        // Filled beforehand so that leftovers would show: a refusal must clear the buffer.
        data.fill(0xEE);
        uint8_t lead = 0;
        EXPECT_EQ(checkJmbReply(c.block, 5, {1, 1}, data, lead), c.ok);
        EXPECT_EQ(lead, 0x5A);  // kept whatever the outcome
        if (c.ok) {
            EXPECT_EQ(data[0], 12);  // data from offset 12
            // Offsets 12 to 511 make 500 bytes of data.
            EXPECT_EQ(data[499], static_cast<uint8_t>(511));
        } else {
            EXPECT_EQ(data, JmbReply{});
        }
    }
}

TEST(JmbBlocks, SetIdNeedsItsAcknowledgeAndListsReplyFrom16) {
    JmbReply data;
    uint8_t lead = 0;
    JmbBlock ack = reply(9, 1, 2, 0);
    // Setting an ID is confirmed by a 1 in the word at offset 506; a matching header with status 0
    // is not enough.
    put16(ack.data() + 506, 0);
    EXPECT_FALSE(checkJmbReply(ack, 9, {1, 2}, data, lead));
    put16(ack.data() + 506, 1);
    EXPECT_TRUE(checkJmbReply(ack, 9, {1, 2}, data, lead));

    for (JmbCommandId id : {JmbCommandId{2, 1}, JmbCommandId{4, 1}, JmbCommandId{2, 3}}) {
        EXPECT_TRUE(checkJmbReply(reply(3, id.cls, id.code, 0), 3, id, data, lead));
        EXPECT_EQ(data[0], 16);
        // From offset 16 there are 496 bytes up to the block's end, so data index 495 is the last
        // one filled.
        EXPECT_EQ(data[495], static_cast<uint8_t>(511));
        EXPECT_EQ(data[496], 0);  // nothing past the block
    }
    EXPECT_TRUE(checkJmbReply(reply(3, 2, 6, 0), 3, {2, 6}, data, lead));
    EXPECT_EQ(data[0], 12);  // the monitor's build reads 2,6 from 12
}

}  // namespace
}  // namespace qmv::jmb39x
