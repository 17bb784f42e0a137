// Enumeration, status records, polling and details against the model.
#include <gtest/gtest.h>

#include <cstring>

#include "jmb39x/JmbBlocks.h"
#include "jmb39x/JmbCodec.h"
#include "tests/jmb39x/JmbRig.h"

namespace qmv::jmb39x {
namespace {

using test::ataText;
using test::JmbRig;
using test::text;

// Takes all n bytes, blanks and NULs included, since the text fields have a fixed width; text()
// would stop at the first NUL.
std::string raw(const char* field, size_t n) {
    return std::string(field, n);
}

TEST(JmbScan, TwoDrivesOfOneControllerGiveOneEntryThroughTheLaterDrive) {
    // Both drives lead to the same mailbox controller. It gets its ID through the first one and is
    // recognized by it through the second, whose path then replaces the first in the entry.
    JmbRig rig({0, 1});  // two single disks: PhysicalDrive1 and 2
    JmbControllerRecord records[kJmbMaxControllers];
    ASSERT_EQ(rig.jmb->scanJmbControllers(records), 1);
    EXPECT_EQ(rig.controller->id(), 10);
    EXPECT_EQ(records[0].id, 10);
    EXPECT_EQ(records[0].marker, 0xFF);
    EXPECT_EQ(text(records[0].path), "\\\\.\\PhysicalDrive2");
    EXPECT_EQ(text(rig.jmb->entry(0).path), "\\\\.\\PhysicalDrive2");
    EXPECT_EQ(rig.jmb->entry(0).mailboxLba, 39u);

    const JmbPortRecord& p0 = records[0].ports[0];
    EXPECT_EQ(raw(p0.model, 40), ataText("QMV DISK d0", 40));  // copied as received
    EXPECT_EQ(raw(p0.serial, 20), ataText("SN-d0", 20));
    // State 1 is a single disk, 0 an empty port; the RAID test below shows 2 for a member of a
    // volume.
    EXPECT_EQ(p0.diskState, 1);
    // 0x4000000 sectors of 512 bytes are 32 GiB, or 1024 units of 32 MiB.
    EXPECT_EQ(p0.capacity, 1024u);
    EXPECT_EQ(records[0].ports[2].diskState, 0);
    EXPECT_EQ(records[0].raids[0].present, 0);
}

TEST(JmbScan, MailboxSectorsAreLeftAsTheyWere) {
    JmbRig rig({0});
    std::array<uint8_t, 512> mine;
    mine.fill(0x3C);
    // Written straight to the disk image, past the controller, so it stands for user data that
    // lies where the mailbox will be.
    ASSERT_TRUE(rig.storage.disk("d0")->write(39 * 512, mine.data(), 512));
    ASSERT_EQ(rig.scan(), 1);
    JmbControllerRecord record;
    ASSERT_TRUE(rig.jmb->readJmbControllerStatus(0, record));
    std::array<uint8_t, 512> after{};
    ASSERT_TRUE(rig.storage.disk("d0")->read(39 * 512, after.data(), 512));
    EXPECT_EQ(after, mine);
    std::array<uint8_t, 512> systemSector{}, zero{};
    ASSERT_TRUE(rig.storage.disk("system")->read(39 * 512, systemSector.data(), 512));
    // The system disk is probed as well, so its sector must also be as before; nothing was written
    // to it here, hence zeros.
    EXPECT_EQ(systemSector, zero);  // a disk without a controller is left alone too
}

TEST(JmbScan, ReEnumerationAfterAConfirmedChangeGivesANewId) {
    JmbRig rig({0, 1});
    ASSERT_EQ(rig.scan(), 1);
    EXPECT_EQ(rig.controller->id(), 10);
    // Without a change the check stays false, so a caller can use it to decide whether a new scan
    // is due.
    EXPECT_FALSE(rig.jmb->checkJmbDriveChange());  // nothing changed

    rig.controller->unplug(1);  // PhysicalDrive2 goes away
    EXPECT_TRUE(rig.jmb->checkJmbDriveChange());
    ASSERT_EQ(rig.scan(), 1);
    // IDs go on counting from one scan to the next instead of starting at 10 again, which keeps an
    // entry of the old enumeration apart from one of the new.
    EXPECT_EQ(rig.controller->id(), 11);
    EXPECT_EQ(rig.jmb->entry(0).id, 11);
    EXPECT_EQ(text(rig.jmb->entry(0).path), "\\\\.\\PhysicalDrive1");
}

// The storage's devices, whose controller-information replies go missing
// once a controller was given the ID dropAfterId.
class InfoDroppingDevices final : public platform::DeviceProvider {
  public:
    // Borrows the storage, and each handle refers back to this object, so both must outlive the
    // handles.
    explicit InfoDroppingDevices(machine::Storage& storage) : storage_(storage) {}
    std::unique_ptr<platform::DeviceHandle> open(const std::string& name,
                                                 uint32_t& error) override {
        auto inner = storage_.open(name, error);
        // A drive that does not open stays null, with the error the storage gave.
        return inner ? std::make_unique<Handle>(*this, std::move(inner)) : nullptr;
    }
    // Compared with the first parameter byte of a set-ID command. At 0 nothing the tests' scans
    // send sets it off, as their IDs start at 10.
    uint8_t dropAfterId = 0;

  private:
    class Handle final : public platform::DeviceHandle {
      public:
        Handle(InfoDroppingDevices& owner, std::unique_ptr<platform::DeviceHandle> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        bool seek(int64_t offset) override { return inner_->seek(offset); }
        bool read(void* buffer, uint32_t length, uint32_t& transferred) override {
            // Fails one read and clears itself, so each lost reply belongs to one command.
            if (dropNextRead_) {
                dropNextRead_ = false;
                return fail(platform::device_error::ReadFault);
            }
            return inner_->read(buffer, length, transferred);
        }
        // Looks into the block on its way out to decide about the next read; the drive still gets
        // the original bytes.
        bool write(const void* buffer, uint32_t length, uint32_t& transferred) override {
            if (length == kJmbBlockSize) {
                JmbBlock block;
                // Blocks travel scrambled, and a second scrambling into a local copy makes them
                // readable.
                jmbScramble(static_cast<const uint8_t*>(buffer), block.data(), kJmbBlockSize);
                uint32_t magic = 0;
                std::memcpy(&magic, block.data(), 4);
                const JmbCommandId id{block[jmb_block::Class], block[jmb_block::Code]};
                auto is = [&](JmbCommandId c) { return id.cls == c.cls && id.code == c.code; };
                // Wake-up blocks carry another magic and pass without touching the state.
                if (magic == kJmbCommandMagic) {
                    if (is(jmb_command::SetControllerId) &&
                        block[jmb_block::Params] == owner_.dropAfterId) {
                        // Kept in the owner, not in the handle, because the library may open the
                        // drive again before it asks for the information. Nothing resets it, so
                        // the loss lasts for the rest of the test.
                        owner_.dropping_ = true;
                    }
                    // Set anew by each command: the set-ID command still gets its reply, and a
                    // later command other than ControllerInfo cancels a failure that was not used
                    // up.
                    dropNextRead_ = owner_.dropping_ && is(jmb_command::ControllerInfo);
                }
            }
            return inner_->write(buffer, length, transferred);
        }
        bool control(uint32_t code, const void* in, uint32_t inLength, void* out,
                     uint32_t outLength, uint32_t& returned) override {
            return inner_->control(code, in, inLength, out, outLength, returned);
        }

      private:
        InfoDroppingDevices& owner_;
        std::unique_ptr<platform::DeviceHandle> inner_;
        bool dropNextRead_ = false;
    };
    machine::Storage& storage_;
    bool dropping_ = false;
};

TEST(JmbScan, NewIdAndPathAreKeptWhenTheControllerInfoReplyIsMissing) {
    JmbRig rig({0, 1});
    InfoDroppingDevices dropping(rig.storage);
    platform::DeviceRegistry devices;
    devices.add(dropping);
    // The first scan hands out 10 and gets all its replies; 11 comes with the second scan, whose
    // information replies then go missing.
    dropping.dropAfterId = 11;
    JmbControllers jmb(devices, rig.clock);
    JmbControllerRecord records[kJmbMaxControllers];
    ASSERT_EQ(jmb.scanJmbControllers(records), 1);
    ASSERT_EQ(jmb.previousRecord(0).id, 10);

    rig.controller->unplug(1);
    ASSERT_TRUE(jmb.checkJmbDriveChange());
    ASSERT_EQ(jmb.scanJmbControllers(records), 1);
    ASSERT_EQ(jmb.entry(0).id, 11);
    // The entry and the remembered record must agree on the new ID and path. Had the record kept
    // 10 and PhysicalDrive2, it would describe a drive that is gone.
    EXPECT_EQ(jmb.previousRecord(0).id, 11);
    EXPECT_EQ(text(jmb.previousRecord(0).path), "\\\\.\\PhysicalDrive1");
}

TEST(JmbScan, NoControllerGivesNoEntries) {
    // With no ports the controller presents no drive, and just the system disk is there to be
    // probed.
    JmbRig rig(std::vector<int>{});
    EXPECT_EQ(rig.scan(), 0);
    JmbControllerRecord record;
    EXPECT_FALSE(rig.jmb->readJmbControllerStatus(0, record));
}

TEST(JmbScan, RaidRecordsCarryVolumeAndMemberships) {
    JmbRig rig({0, 1, 2});
    // Returns the index of the new volume, the 0 used for raids[0] below.
    ASSERT_EQ(rig.controller->defineRaid("MIRROR", "R0001", 1, {0, 1}), 0);
    JmbControllerRecord records[kJmbMaxControllers];
    ASSERT_EQ(rig.jmb->scanJmbControllers(records), 1);
    const JmbRaidRecord& r = records[0].raids[0];
    EXPECT_EQ(raw(r.name, 40), ataText("MIRROR", 40));
    EXPECT_EQ(r.present, 1);
    EXPECT_EQ(r.state, 3);
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.memberCount, 2);
    // A mirror of two has the capacity of one disk.
    EXPECT_EQ(r.capacity, 1024u);
    // 15 stands for no member, as nothing is being rebuilt.
    EXPECT_EQ(r.rebuildingMember, 15);
    EXPECT_EQ(r.members[1].port, 1);
    const JmbPortRecord& p1 = records[0].ports[1];
    EXPECT_EQ(p1.diskState, 2);
    EXPECT_EQ(p1.first.kind, 1);
    EXPECT_EQ(p1.first.raid, 0);
    // Port 1 was listed second, so it has slot 1; the volume's members[1] points back to port 1.
    EXPECT_EQ(p1.first.slot, 1);
    EXPECT_EQ(raw(p1.raidName1, 40), ataText("MIRROR", 40));
    EXPECT_EQ(records[0].ports[2].diskState, 1);
}

TEST(JmbRebuild, FourMemberMirrorCountsAgainstHalfItsCapacity) {
    JmbRig rig({0, 1, 2, 3});
    ASSERT_EQ(rig.controller->defineRaid("TEN", "R10", 1, {0, 1, 2, 3}), 0);
    ASSERT_EQ(rig.scan(), 1);
    ASSERT_TRUE(rig.controller->degrade(0));
    ASSERT_TRUE(rig.controller->startRebuild(0, 3));
    // 150 of 600 seconds are 25 percent. Measured against the full capacity of the four-member
    // volume, the same progress would read as half of that.
    rig.clock.advance(150'000);  // a quarter of the 600 s rebuild
    EXPECT_EQ(rig.jmb->getJmbRebuildPercent(0, 0), 25u);
    // 750 seconds in all, past the end, and the result stops at 100.
    rig.clock.advance(600'000);
    EXPECT_EQ(rig.jmb->getJmbRebuildPercent(0, 0), 100u);
    EXPECT_EQ(rig.controller->raid(0).state, machine::jmb_state::Normal);
}

TEST(JmbRebuild, ZeroCapacityGivesZeroAndFailuresRepeatTheLastValue) {
    JmbRig rig(std::vector<int>{});
    // 1024 sectors are 512 KiB, less than one 32 MiB unit, so the capacity is 0 and the percentage
    // has nothing to divide by.
    rig.controller->attach(0, rig.disk("small0", 1024));
    rig.controller->attach(1, rig.disk("small1", 1024));
    ASSERT_EQ(rig.controller->defineRaid("TINY", "T1", 1, {0, 1}), 0);
    ASSERT_EQ(rig.scan(), 1);
    EXPECT_EQ(rig.jmb->getJmbRebuildPercent(0, 0), 0u);
    // There is no controller 3. The failed query repeats the last value, which was the 0 of the
    // line before.
    EXPECT_EQ(rig.jmb->getJmbRebuildPercent(3, 0), 0u);
}

TEST(JmbPoll, RecoveryAfterALostMailboxReportsNoEvent) {
    JmbRig rig({0});
    ASSERT_EQ(rig.scan(), 1);
    rig.controller->diskError(0, 1);
    rig.controller->forgetWakeUps();
    // Started at 9 to show that a failed poll still overwrites the result with 0.
    uint8_t kind = 9, detail = 9;
    JmbHwMonitor hw;
    // This poll finds the mailbox closed and reopens it, but reports nothing and leaves the event
    // pending. The next poll picks it up and clears it.
    EXPECT_FALSE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(hw.present, 0);
    EXPECT_EQ(rig.controller->eventBytes()[2], 0x01);  // still pending
    EXPECT_TRUE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(detail, 0x01);
    EXPECT_EQ(rig.controller->eventBytes()[2], 0);
}

TEST(JmbPoll, MonitorEventWinsAndClearsOnlyItsBit) {
    JmbRig rig({0});
    ASSERT_EQ(rig.scan(), 1);
    rig.controller->diskError(0, 1);
    rig.controller->voltageAlarm(0, 200);
    uint8_t kind = 0, detail = 0;
    JmbHwMonitor hw;
    // One event is reported per poll. The monitor alarm goes first and its byte is cleared, while
    // the disk error waits for the following call.
    ASSERT_TRUE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(rig.controller->eventBytes()[9], 0);
    EXPECT_EQ(rig.controller->eventBytes()[2], 0x01);
    EXPECT_EQ(hw.present, 1);
    EXPECT_EQ(hw.capabilities, 7);
    EXPECT_EQ(hw.limitBits, 2);
    EXPECT_EQ(hw.voltage[0], 2000u);  // 200 x 1 x 100 / 10
    EXPECT_EQ(hw.voltage[1], 500u);
    EXPECT_EQ(hw.fanRpm, 2700u);  // 1080000 / ((2 << 1) x 100)
    EXPECT_EQ(hw.fixed14, 14);
    ASSERT_TRUE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
    EXPECT_EQ(kind, 2);
    EXPECT_FALSE(rig.jmb->pollJmbEvents(0, kind, detail, hw));  // all cleared now
}

TEST(JmbPoll, EventKindsFollowTheEventBytes) {
    JmbRig rig({0, 1});
    ASSERT_EQ(rig.controller->defineRaid("M", "S", 1, {0, 1}), 0);
    ASSERT_EQ(rig.scan(), 1);
    uint8_t kind = 0, detail = 0;
    JmbHwMonitor hw;
    rig.controller->plug(2, rig.disk("d2"));  // disk change
    // Also clears the disk change, so that the next poll sees just the events raised after it.
    ASSERT_TRUE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(rig.jmb->savedEventByte, 0x04);  // the first disk event byte is kept
    EXPECT_FALSE(rig.jmb->saveFlag);
    // Both are raised before the poll, so they come back as one event: kind 5 for the combination,
    // with the disk error's bits as the detail.
    rig.controller->degrade(0);  // volume change plus a disk error: kind 5
    rig.controller->diskError(1, 2);
    ASSERT_TRUE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(detail, 0x02);
}

// The drive the controller was reached through is gone: the first
// operation of a pass pays the five open attempts, the others fail at once,
// and the next pass or a new enumeration tries again.
TEST(JmbPass, AControllerThatDidNotOpenIsGivenUpUntilTheNextPass) {
    JmbRig rig({0, 1});
    ASSERT_EQ(rig.scan(), 1);
    ASSERT_EQ(text(rig.jmb->entry(0).path), "\\\\.\\PhysicalDrive2");
    ASSERT_TRUE(rig.controller->unplug(1));
    // Runs an operation that must fail and returns the milliseconds it took on the virtual clock,
    // which moves through the library's own pauses.
    auto cost = [&](auto operation) {
        const int64_t before = rig.clock.monotonicMs();
        EXPECT_FALSE(operation());
        return rig.clock.monotonicMs() - before;
    };
    JmbPortRecord port;
    JmbRaidRecord raid;
    uint8_t kind = 0, detail = 0;
    JmbHwMonitor monitor;
    rig.jmb->startPass();
    EXPECT_EQ(cost([&] { return rig.jmb->getJmbPortInfo(0, 0, port); }), 4000);
    // Costs nothing although it is another kind of request: the mark set by the port query holds
    // for the controller as a whole.
    EXPECT_EQ(cost([&] { return rig.jmb->getJmbRaidInfo(0, 0, raid); }), 0);
    EXPECT_EQ(cost([&] { return rig.jmb->pollJmbEvents(0, kind, detail, monitor); }), 0);
    // Clears the mark, so the full price of 4000 ms is paid once more.
    rig.jmb->startPass();
    EXPECT_EQ(cost([&] { return rig.jmb->getJmbPortInfo(0, 0, port); }), 4000);

    ASSERT_TRUE(rig.jmb->checkJmbDriveChange());
    // The new scan reaches the controller through PhysicalDrive1, so the port query works again
    // without another startPass.
    ASSERT_EQ(rig.scan(), 1);
    EXPECT_TRUE(rig.jmb->getJmbPortInfo(0, 0, port));
}

TEST(JmbText, ReadableTextTurnsThePairsAndDropsTrailingBlanks) {
    // The NUL case turns MQ and blank-V into "QMV ", then ends at the NUL pair and loses the
    // trailing blank. Leading blanks stay.
    const std::pair<std::string, std::string> cases[] = {
        {ataText("QMV MIRROR", 40), "QMV MIRROR"},
        {ataText("ODD", 40), "ODD"},
        {ataText("", 40), ""},
        {std::string("MQ V\0\0IMRRRO", 12), "QMV"},  // ends at the first NUL
        {ataText("  LEAD", 40), "  LEAD"},
    };
    for (const auto& [field, readable] : cases) {
        // The size is passed along because a field is not NUL-terminated and may contain NULs.
        EXPECT_EQ(jmbReadableText(field.data(), field.size()), readable) << field;
    }
    EXPECT_EQ(jmbReadableText("BA", 1), "B");  // an odd size keeps its last byte
}

TEST(JmbDriveTables, IdentityOrPathChangeOfAPresentDriveCounts) {
    JmbDriveIdentity a[kJmbDrives] = {}, b[kJmbDrives] = {};
    std::strcpy(a[3].path, "\\\\.\\PhysicalDrive3");
    std::strcpy(a[3].identity, "MODEL");
    a[3].present = 1;
    // Copied afresh before each case, so the tables differ in one respect at a time.
    std::memcpy(b, a, sizeof a);
    EXPECT_FALSE(jmbDriveTablesDiffer(a, b));
    std::strcpy(b[3].path, "\\\\.\\PhysicalDrive4");  // same model, other path
    EXPECT_TRUE(jmbDriveTablesDiffer(a, b));
    std::memcpy(b, a, sizeof a);
    b[3].identity[0] = 'N';
    EXPECT_TRUE(jmbDriveTablesDiffer(a, b));
    std::memcpy(b, a, sizeof a);
    // A slot that neither table marks present is skipped, so stale text in it does not count as a
    // change.
    a[3].present = b[3].present = 0;
    b[3].identity[0] = 'N';
    EXPECT_FALSE(jmbDriveTablesDiffer(a, b));  // neither marks it present
}

TEST(JmbIdentify, SmartIdentityAndPropertyQueryFallback) {
    JmbRig rig({0});
    auto drive = rig.open(0);
    // The model takes the first 40 bytes and the serial the last 20.
    char identity[60];
    ASSERT_TRUE(rig.jmb->identifyJmbDrive(drive.get(), identity));
    // Whole words up to the first blank pair: the odd length keeps one blank.
    EXPECT_EQ(std::string(identity, 17), std::string("QMV DISK system \0", 17));
    EXPECT_EQ(std::string(identity + 40, 20), ataText("SN-system", 20));  // stored order

    machine::DriveIdentity id;
    id.model = "NO SMART";
    id.serial = "X1";
    id.sectors = 4096;
    // Refuses the SMART identity, which leaves the property query. Its texts arrive in reading
    // order and end with a NUL.
    id.smart = false;
    rig.storage.addDisk("nosmart", (rig.folder / "n.img").string(), id);
    // Number 5 is clear of the rig's own drives 0 and 1.
    rig.storage.attachDrive(5, "nosmart");
    auto other = rig.open(5);
    ASSERT_TRUE(rig.jmb->identifyJmbDrive(other.get(), identity));
    EXPECT_EQ(std::string(identity), "NO SMART");
    EXPECT_EQ(std::string(identity + 40), "X1");
    EXPECT_FALSE(rig.jmb->identifyJmbDrive(nullptr, identity));
}

}  // namespace
}  // namespace qmv::jmb39x
