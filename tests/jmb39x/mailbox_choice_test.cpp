// The mailbox sector of a drive, from partition tables the real
// partitioning tools wrote (tests/jmb39x/data/make-partition-tables.sh).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "jmb39x/JmbChannel.h"
#include "tests/jmb39x/JmbRig.h"

namespace qmv::jmb39x {
namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(QMV_SOURCE_DIR) + "/tests/jmb39x/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> appleMap() {
    std::vector<uint8_t> s(1536, 0);
    s[0] = 0x45;  // "ER", block size 512 big-endian
    s[1] = 0x52;
    s[2] = 0x02;
    s[3] = 0x00;
    return s;
}

uint32_t mailboxOf(const std::vector<uint8_t>& sectors) {
    test::JmbRig rig({}, true);
    auto disk = rig.storage.disk("system");
    if (!sectors.empty()) {
        EXPECT_TRUE(disk->write(0, sectors.data(), static_cast<uint32_t>(sectors.size())));
    }
    auto drive = rig.open(0);
    return selectJmbMailbox(drive.get());
}

TEST(JmbMailbox, ChoiceFollowsThePartitionTable) {
    const struct {
        std::string image;
        uint32_t lba;
    } cases[] = {
        {"mbr-2048.bin", 39},  // low byte 0: below 11, so the default
        {"mbr-63.bin", 62},
        {"gpt-34.bin", 33},
        {"gpt-2048.bin", 39},
    };
    for (const auto& c : cases) {
        const auto sectors = fixture(c.image);
        ASSERT_EQ(sectors.size(), 1536u) << c.image;
        EXPECT_EQ(mailboxOf(sectors), c.lba) << c.image;
    }
    EXPECT_EQ(mailboxOf(appleMap()), 63u);
    EXPECT_EQ(mailboxOf({}), 39u);  // no signature
}

TEST(JmbMailbox, SmallResultsAndBrokenTablesGiveTheDefault) {
    auto mbr = fixture("mbr-63.bin");
    mbr[454] = 11;  // first partition at 11: sector 10 would be inside the boot area
    EXPECT_EQ(mailboxOf(mbr), 39u);
    mbr[454] = 12;
    EXPECT_EQ(mailboxOf(mbr), 11u);

    auto gpt = fixture("gpt-34.bin");
    gpt[512] = 'X';  // protective entry without the GPT header
    EXPECT_EQ(mailboxOf(gpt), 39u);

    // Only the low byte of the start counts: LBA 0x140 gives 0x3F.
    auto wide = fixture("mbr-2048.bin");
    wide[454] = 0x40;
    wide[455] = 0x01;
    EXPECT_EQ(mailboxOf(wide), 0x3Fu);
}

TEST(JmbMailbox, UnreadableDriveGivesTheDefault) {
    EXPECT_EQ(selectJmbMailbox(nullptr), 39u);
}

}  // namespace
}  // namespace qmv::jmb39x
