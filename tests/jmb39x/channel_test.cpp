// The mailbox channel against the controller model: wake-up, transactions,
// retries, sequence numbers, and what reaches the drive.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "jmb39x/JmbChannel.h"
#include "platform/debug/DebugOutput.h"
#include "tests/jmb39x/JmbRig.h"

namespace qmv::jmb39x {
namespace {

using test::JmbRig;

// Byte offset 19968, the start of sector 39.
constexpr int64_t kMailbox = 39 * 512;

// A drive handle that records the offsets written and can fail writes or reads.
class RecordingHandle : public platform::DeviceHandle {
  public:
    explicit RecordingHandle(std::unique_ptr<platform::DeviceHandle> inner)
        : inner_(std::move(inner)) {}
    // Remembers the offset for the write log. Reads and writes don't move it, so the log shows
    // where the last seek pointed.
    bool seek(int64_t offset) override {
        position_ = offset;
        return inner_->seek(offset);
    }
    // Counts the attempt before it can fail, so reads is the number of tries, not of successes.
    bool read(void* buffer, uint32_t length, uint32_t& done) override {
        ++reads;
        if (failReads) return fail(platform::device_error::ReadFault);
        return inner_->read(buffer, length, done);
    }
    bool write(const void* buffer, uint32_t length, uint32_t& done) override {
        // Logged before the failure check, so a refused write appears in the list too.
        writes.push_back(position_);
        if (failWrites > 0) {
            --failWrites;
            return fail(platform::device_error::WriteFault);
        }
        return inner_->write(buffer, length, done);
    }
    bool control(uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                 uint32_t& returned) override {
        return inner_->control(code, in, inLength, out, outLength, returned);
    }
    std::vector<int64_t> writes;
    int reads = 0;
    // A countdown: 1 fails the next write and lets later ones through, while failReads holds until
    // it is cleared.
    int failWrites = 0;
    bool failReads = false;

  private:
    std::unique_ptr<platform::DeviceHandle> inner_;
    int64_t position_ = 0;
};

// The rig comes first because the channel uses its clock and the handle its devices; members are
// destroyed in reverse order. Drive 1 is the controller's first drive, drive 0 being the system
// disk.
struct ChannelTest : ::testing::Test {
    JmbRig rig;
    JmbChannel channel{rig.clock};
    std::unique_ptr<platform::DeviceHandle> drive = rig.open(1);

    bool info(platform::DeviceHandle* h, JmbReply& reply) {
        return channel.send(h, kMailbox, jmb_command::ControllerInfo, reply);
    }
};

TEST_F(ChannelTest, ControllerAnswersOnlyAfterTheFullWakeUpSequence) {
    JmbReply reply;
    EXPECT_FALSE(info(drive.get(), reply));
    EXPECT_EQ(rig.controller->commandsAnswered(), 0);

    // The types out of order do not open the mailbox.
    for (int type : {2, 3, 1, 0}) sendJmbWake(drive.get(), kMailbox, type);
    EXPECT_FALSE(info(drive.get(), reply));

    // The complete sequence works even after the wrong one, so a failed wake-up leaves nothing
    // behind that blocks a later try.
    channel.wakeUp(drive.get(), kMailbox);
    ASSERT_TRUE(info(drive.get(), reply));
    EXPECT_EQ(le16(reply.data() + 2), 0x1A);      // firmware version
    EXPECT_EQ(le16(reply.data() + 156), 0x0915);  // firmware date
    // The first byte of the reply block, here equal to the low byte of the command magic
    // 0x197B0322.
    EXPECT_EQ(channel.leadByte(), 0x22);
}

TEST_F(ChannelTest, SetIdIsKeptAndReportedAtInformationOffset494) {
    channel.wakeUp(drive.get(), kMailbox);
    JmbReply reply;
    // Low byte first: 0x34, 0x12 is the ID 0x1234.
    const uint8_t id[2] = {0x34, 0x12};
    ASSERT_TRUE(channel.send(drive.get(), kMailbox, jmb_command::SetControllerId, id, 2, reply));
    EXPECT_EQ(rig.controller->id(), 0x1234);
    ASSERT_TRUE(info(drive.get(), reply));
    EXPECT_EQ(le16(reply.data() + 494), 0x1234);
}

TEST_F(ChannelTest, SequenceAdvancesAndRestartsAtOneAfter0xFFFF) {
    channel.wakeUp(drive.get(), kMailbox);
    JmbReply reply;
    // Numbers 0xFFFE and 0xFFFF are both sent, then counting goes on at 1, so 0 is left out.
    channel.setSequence(0xFFFE);
    EXPECT_TRUE(info(drive.get(), reply));
    EXPECT_EQ(channel.sequence(), 0xFFFFu);
    EXPECT_TRUE(info(drive.get(), reply));  // 0xFFFF is still used
    EXPECT_EQ(channel.sequence(), 1u);
    EXPECT_TRUE(info(drive.get(), reply));
    EXPECT_EQ(channel.sequence(), 2u);
}

TEST_F(ChannelTest, UnansweredCommandTakesThreeAttemptsWithPausesThenFails) {
    RecordingHandle h(rig.open(1));
    JmbReply reply;
    const int64_t start = rig.clock.monotonicMs();
    EXPECT_FALSE(info(&h, reply));  // never woken: the sector just holds the command
    EXPECT_EQ(h.writes.size(), 3u);
    EXPECT_EQ(h.reads, 3);
    // The clock is virtual, so the pauses add up to exactly 600 ms without any real waiting.
    EXPECT_EQ(rig.clock.monotonicMs() - start, 600);
    EXPECT_EQ(channel.sequence(), 2u);  // one number for the whole transaction
}

TEST_F(ChannelTest, FailedCommandWriteEndsTheTransactionAtOnce) {
    RecordingHandle h(rig.open(1));
    channel.wakeUp(&h, kMailbox);
    // The wake-up blocks went through the same handle; dropping them leaves just the command's own
    // write to count.
    h.writes.clear();
    h.failWrites = 1;
    JmbReply reply;
    EXPECT_FALSE(info(&h, reply));
    EXPECT_EQ(h.writes.size(), 1u);
    EXPECT_EQ(h.reads, 0);
    // Still 0: neither the wake-up nor the failed write paused.
    EXPECT_EQ(rig.clock.monotonicMs(), 0);
}

TEST_F(ChannelTest, NoReplyCommandSucceedsOnceWritten) {
    RecordingHandle h(rig.open(1));
    const uint8_t command[2] = {3, 4};
    // A null reply pointer means no read follows. The mailbox was not woken here, so true says
    // that the block was written, not that a controller acted on it.
    EXPECT_TRUE(channel.transact(&h, kMailbox, command, 2, nullptr));
    EXPECT_EQ(h.reads, 0);
    EXPECT_FALSE(channel.transact(nullptr, kMailbox, command, 2, nullptr));
    EXPECT_FALSE(channel.transact(&h, kMailbox, nullptr, 2, nullptr));
}

TEST_F(ChannelTest, WritesBelowTheFirstTenSectorsNeverReachTheDrive) {
    RecordingHandle h(rig.open(1));
    JmbBlock block;
    block.fill(0xAA);
    // Sector 9 is the last one refused and sector 10, offset 5120, the first one accepted. The
    // limit keeps a wrong mailbox address away from the partition table at the start of the disk.
    EXPECT_FALSE(writeJmbSector(&h, 9 * 512, block.data(), 512));
    EXPECT_FALSE(writeJmbSector(&h, -512, block.data(), 512));
    // wakeUp's result is not looked at; the empty write list below shows that its blocks were held
    // back.
    channel.wakeUp(&h, 4608);
    JmbReply reply;
    EXPECT_FALSE(channel.send(&h, 0, jmb_command::ControllerInfo, reply));
    EXPECT_TRUE(h.writes.empty());
    EXPECT_TRUE(writeJmbSector(&h, 5120, block.data(), 512));
    EXPECT_EQ(h.writes, std::vector<int64_t>{5120});
}

TEST_F(ChannelTest, SectorIoNeedsEveryByteTransferred) {
    JmbBlock block{};
    EXPECT_FALSE(readJmbSector(drive.get(), 100, block.data(), 512));  // not a sector offset
    // 1 TiB lies far past the end of the 32 GiB test disk.
    EXPECT_FALSE(readJmbSector(drive.get(), int64_t{1} << 40, block.data(), 512));
    // Sector 0 can be read, as the ten-sector limit covers writes alone.
    EXPECT_TRUE(readJmbSector(drive.get(), 0, block.data(), 512));
}

TEST_F(ChannelTest, SavedSectorIsWrittenBackAndAFailedWriteBackIsReported) {
    JmbBlock original;
    original.fill(0x5C);
    ASSERT_TRUE(writeJmbSector(drive.get(), kMailbox, original.data(), 512));
    {
        // The constructor reads the sector and the destructor writes it back, so the block has to
        // close before the sector is compared. In between, the wake-up and the command overwrite
        // it.
        JmbSavedSector keep(drive.get(), "\\\\.\\PhysicalDrive1", 39);
        ASSERT_TRUE(keep.saved());
        channel.wakeUp(drive.get(), kMailbox);
        JmbReply reply;
        ASSERT_TRUE(info(drive.get(), reply));
    }
    JmbBlock now{};
    ASSERT_TRUE(readJmbSector(drive.get(), kMailbox, now.data(), 512));
    EXPECT_EQ(now, original);

    std::string debug;
    auto previous = platform::setDebugSink([&](std::string_view t) { debug += t; });
    {
        RecordingHandle h(rig.open(1));
        JmbSavedSector keep(&h, "\\\\.\\PhysicalDrive1", 39);
        // Set after the sector was saved, so the write-back is what fails. keep is declared after
        // h and therefore destroyed first, while its handle still exists. A destructor returns
        // nothing, which leaves the debug output to name the sector and the drive.
        h.failWrites = 1;
    }
    // Restored before the test ends, because the sink refers to the local string.
    platform::setDebugSink(previous);
    EXPECT_NE(debug.find("sector 39"), std::string::npos) << debug;
    EXPECT_NE(debug.find("PhysicalDrive1"), std::string::npos) << debug;
}

}  // namespace
}  // namespace qmv::jmb39x
