// RaidInfo's build of the library: where it differs from the monitor's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "jmb39x/JmbChannel.h"
#include "tests/jmb39x/JmbRig.h"

namespace qmv::jmb39x {
namespace {

using test::JmbRig;

// Checks how RaidInfo's build picks the mailbox sector and counts its command sequence. The
// mailbox cases write a partition table to a model disk, open the drive and ask for a sector per
// attempt; the tables are fixture images, some with the start byte of the first partition changed.
// The other test uses a channel directly and reads the sequence number and the virtual clock after
// each send.
std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(QMV_SOURCE_DIR) + "/tests/jmb39x/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RaidInfoBuild, MailboxAttemptsCountDownFromEachTablesChoice) {
    // Byte 454 is the low byte of the first MBR entry's start: the table begins at 446 and the
    // start LBA is 8 bytes in.
    auto mbrStart = [](uint8_t start) {
        auto s = fixture("mbr-63.bin");
        s[454] = start;
        return s;
    };
    // The GPT entries begin in sector 2, at byte 1024, and an entry's first LBA is 32 bytes in.
    auto gptStart = [](uint8_t start) {
        auto s = fixture("gpt-34.bin");
        s[1024 + 32] = start;
        return s;
    };
    std::vector<uint8_t> apple(512, 0);
    apple[0] = 0x45, apple[1] = 0x52, apple[2] = 0x02;
    const struct {
        const char* what;
        std::vector<uint8_t> sectors;
        uint32_t attempt0;
    } cases[] = {
        {"mbr at 2048", fixture("mbr-2048.bin"), 62},  // low byte 0: below 2 gives 62
        {"mbr at 63", fixture("mbr-63.bin"), 62},
        {"mbr at 200", mbrStart(200), 62},  // capped at 62
        {"mbr at 40", mbrStart(40), 39},
        {"gpt at 34", fixture("gpt-34.bin"), 33},
        {"gpt at 2048", fixture("gpt-2048.bin"), 39},
        {"gpt at 1", gptStart(1), 39},
        {"apple", apple, 63},
        {"blank", {}, 39},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so that no table is left over from the one before.
        JmbRig rig({}, true);
        if (!c.sectors.empty())
            rig.storage.disk("system")->write(0, c.sectors.data(),
                                              static_cast<uint32_t>(c.sectors.size()));
        auto drive = rig.open(0);
        for (int a = 0; a < 5; ++a)
            EXPECT_EQ(selectJmbMailbox(drive.get(), a), c.attempt0 - a)
                << c.what << " attempt " << a;
    }
    // A result of 10 or less gives 39 minus the attempt.
    JmbRig rig({}, true);
    // Start 14 gives 13 at attempt 0; at attempt 3 it would be 13 - 3 = 10, so the default takes
    // over: 39 - 3 = 36.
    auto low = mbrStart(14);
    rig.storage.disk("system")->write(0, low.data(), 1536);
    auto drive = rig.open(0);
    EXPECT_EQ(selectJmbMailbox(drive.get(), 0), 13u);
    EXPECT_EQ(selectJmbMailbox(drive.get(), 3), 36u);
}

TEST(RaidInfoBuild, SequenceRunsTo0x7FFFFFFFAndFailedWritesAreRetried) {
    JmbRig rig;
    JmbChannel channel(rig.clock);
    auto drive = rig.open(1);
    channel.wakeUp(drive.get(), 39 * 512);
    JmbReply reply;
    channel.setSequence(0xFFFF);
    ASSERT_TRUE(channel.send(drive.get(), 39 * 512, jmb_command::ControllerInfo, reply));
    EXPECT_EQ(channel.sequence(), 0x10000u);
    // The step after the highest value goes to 1 and leaves out 0.
    channel.setSequence(0x7FFFFFFF);
    ASSERT_TRUE(channel.send(drive.get(), 39 * 512, jmb_command::ControllerInfo, reply));
    EXPECT_EQ(channel.sequence(), 1u);

    // Writes to a refused offset fail every attempt: three attempts, 200 ms apart.
    EXPECT_FALSE(channel.send(drive.get(), 512, jmb_command::ControllerInfo, reply));
    // Three attempts have two pauses between them, 2 * 200 = 400; the wake-up and the good sends
    // took no clock time.
    EXPECT_EQ(rig.clock.monotonicMs(), 400);
}

}  // namespace
}  // namespace qmv::jmb39x
