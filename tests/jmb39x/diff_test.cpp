// The status diff on records the controller model reports after each
// scenario: poll the event, then compare with the recorded baseline.
#include <gtest/gtest.h>

#include <cstring>

#include "jmb39x/JmbDiff.h"
#include "tests/jmb39x/JmbRig.h"

namespace qmv::jmb39x {
namespace {

// Drives a controller model through scenarios and checks the event list that the status diff makes
// of them. The fixture scans a mirror first, which gives the diff its baseline; a test then
// changes the model, and events() polls and diffs. The poll hands kind and detail to the diff, and
// the diff moves the baseline on, so a later call reports just what changed since the one before.
// The last test skips the model and compares two hand-made records.
struct Event {
    uint32_t code;
    int raid;
    int port;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.code << ", raid " << e.raid << ", port " << e.port << "}";
}

struct DiffTest : ::testing::Test {
    // Ports 0 and 1 hold a two-member mirror, as the machines ship it.
    test::JmbRig rig{{0, 1}};
    uint8_t kind = 0;
    uint8_t detail = 0;

    // The mirror must exist before the scan, so that it is part of the baseline and not a change
    // in the first diff.
    void SetUp() override {
        ASSERT_EQ(rig.controller->defineRaid("MIRROR", "R0001", 1, {0, 1}), 0);
        ASSERT_EQ(rig.scan(), 1);
    }

    // Polls the raised event and diffs against the baseline.
    std::vector<Event> events() {
        JmbHwMonitor hw;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
        JmbEventList list;
        int count = -1;
        diffJmbStatus(*rig.jmb, 0, kind, detail, list, count);
        std::vector<Event> out;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(list[i].controller, 0);
            out.push_back({list[i].code, list[i].raid, list[i].port});
        }
        return out;
    }

    // The mirror rebuilding onto the disk on port 1, already the baseline.
    void rebuildingBaseline() {
        ASSERT_TRUE(rig.controller->degrade(0));
        ASSERT_TRUE(rig.controller->startRebuild(0, 1));
        // Called for its effect alone: it uses up the changes from both steps above, so the test's
        // own diff starts from state 2.
        events();
        ASSERT_EQ(rig.jmb->previousRecord(0).raids[0].state, 2);
    }
};

TEST(JmbDiffKinds, DiskErrorEventGivesOneErrorPerDetailBitAndNoComparison) {
    test::JmbRig rig{{0, 1}};
    ASSERT_EQ(rig.scan(), 1);
    rig.controller->diskError(0, 1);
    // Ports 0 and 1 set bits 0 and 1 of detail: 0x01 | 0x02 = 0x03.
    rig.controller->diskError(1, 1);
    uint8_t kind = 0, detail = 0;
    JmbHwMonitor hw;
    ASSERT_TRUE(rig.jmb->pollJmbEvents(0, kind, detail, hw));
    ASSERT_EQ(kind, 2);
    ASSERT_EQ(detail, 0x03);
    // Plugged after the poll, so kind is still 2 and the diff has a real difference it must not
    // report.
    rig.controller->plug(3, rig.disk("d3"));  // would be event 15 if compared
    JmbEventList list;
    int count = 0;
    diffJmbStatus(*rig.jmb, 0, kind, detail, list, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].code, 17u);
    EXPECT_EQ(list[0].port, 0);
    EXPECT_EQ(list[1].code, 17u);
    EXPECT_EQ(list[1].port, 1);
}

// The comparison's event comes before the disk error, although the error was raised first.
TEST_F(DiffTest, ChangeWithDiskErrorComparesAndAddsTheErrors) {
    rig.controller->diskError(0, 1);
    rig.controller->unplug(1);
    EXPECT_EQ(events(), (std::vector<Event>{{9, 0, 1}, {17, 0, 0}}));
    EXPECT_EQ(kind, 5);
}

TEST_F(DiffTest, MovedSingleDiskIsNeitherPluggedNorUnplugged) {
    test::JmbRig single{{0}};
    ASSERT_EQ(single.scan(), 1);
    // The same disk is on port 0 in the baseline and on port 1 in the new record, so a match by
    // port alone would report it twice, as 15 and 16.
    ASSERT_TRUE(single.controller->moveDisk(0, 1));
    JmbHwMonitor hw;
    ASSERT_TRUE(single.jmb->pollJmbEvents(0, kind, detail, hw));
    JmbEventList list;
    int count = -1;
    diffJmbStatus(*single.jmb, 0, kind, detail, list, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(single.jmb->previousRecord(0).ports[1].diskState, 1);  // baseline moved on
}

TEST_F(DiffTest, RebuildTargetLostFromTwoMemberMirrorGivesEvent10) {
    rebuildingBaseline();
    // Losing the same port outside a rebuild gives event 9 instead.
    ASSERT_TRUE(rig.controller->unplug(1));
    EXPECT_EQ(events(), (std::vector<Event>{{10, 0, 1}}));
}

TEST_F(DiffTest, FinishedRebuildGivesEvent4OnPort0) {
    rebuildingBaseline();
    ASSERT_TRUE(rig.controller->finishRebuild(0));
    EXPECT_EQ(events(), (std::vector<Event>{{4, 0, 0}}));
}

TEST_F(DiffTest, RebuildFinishingInVirtualTimeIsSeenToo) {
    rebuildingBaseline();
    // No finishRebuild() here: the model ends the rebuild by itself once the clock has moved on.
    rig.clock.advance(601'000);
    EXPECT_EQ(events(), (std::vector<Event>{{4, 0, 0}}));
}

TEST_F(DiffTest, NewDiskJoiningARebuildingMirrorGivesEvent11) {
    ASSERT_TRUE(rig.controller->unplug(1));
    EXPECT_EQ(events(), (std::vector<Event>{{9, 0, 1}}));  // member gone, mirror degraded
    ASSERT_TRUE(rig.controller->plug(2, rig.disk("d2")));
    // Plug and rebuild fall into one diff: the disk is already a member when compared, so it gives
    // 11 and no 15.
    ASSERT_TRUE(rig.controller->startRebuild(0, 2));
    EXPECT_EQ(events(), (std::vector<Event>{{11, 0, 2}}));
}

TEST_F(DiffTest, PluggedAndUnpluggedSingleDisks) {
    ASSERT_TRUE(rig.controller->plug(3, rig.disk("d3")));
    EXPECT_EQ(events(), (std::vector<Event>{{15, 0, 3}}));
    ASSERT_TRUE(rig.controller->unplug(3));
    EXPECT_EQ(events(), (std::vector<Event>{{16, 0, 3}}));
}

TEST_F(DiffTest, CreatedAndDeletedRaid) {
    ASSERT_TRUE(rig.controller->plug(2, rig.disk("d2")));
    ASSERT_TRUE(rig.controller->plug(3, rig.disk("d3")));
    events();
    // RAID 0 is the fixture's mirror, so the new one gets index 1; its events come once per member
    // disk.
    ASSERT_EQ(rig.controller->createRaid("STRIPE", "R0002", 0, {2, 3}), 1);
    EXPECT_EQ(events(), (std::vector<Event>{{19, 1, 2}, {19, 1, 3}}));
    ASSERT_TRUE(rig.controller->deleteRaid(1));
    EXPECT_EQ(events(), (std::vector<Event>{{20, 1, 2}, {20, 1, 3}}));
}

TEST(JmbDiffStatus, UnknownControllerOrFailedReadGivesNoEvents) {
    test::JmbRig rig{{0}};
    JmbEventList list;
    int count = -1;
    EXPECT_EQ(diffJmbStatus(*rig.jmb, 0, 4, 0, list, count), 0);  // never scanned
    EXPECT_EQ(count, 0);
    ASSERT_EQ(rig.scan(), 1);
    // previousRecord() gives a reference, so this changes the stored baseline itself.
    rig.jmb->previousRecord(0).id = 99;  // no baseline with this ID
    EXPECT_EQ(diffJmbStatus(*rig.jmb, 0, 4, 0, list, count), 0);
    EXPECT_EQ(rig.jmb->previousRecord(0).id, 99);  // left as it was
}

// Every step at its most gives exactly the twenty entries the list holds:
// five disks replaced by five others (15 and 16 per port), five finished
// rebuilds (4 per RAID) and five disk errors (17 per port).
TEST(JmbDiffRecords, FullestDiffFillsAllTwentyEntries) {
    JmbControllerRecord O{}, N{};
    bool saveFlag = false;
    uint8_t saved = 0;
    for (int p = 0; p < kJmbPorts; ++p) {
        // Both records hold a disk on each port, but 'a' against 'A' in the model makes it another
        // disk, hence an unplug and a plug.
        O.ports[p].diskState = N.ports[p].diskState = 1;
        O.ports[p].model[0] = static_cast<char>('a' + p);
        N.ports[p].model[0] = static_cast<char>('A' + p);
    }
    for (int v = 0; v < kJmbRaids; ++v) {
        for (JmbControllerRecord* r : {&O, &N}) {
            // Presence and name agree in both records, so the step from state 2 to 3 is the only
            // difference between the RAIDs.
            r->raids[v].present = 1;
            r->raids[v].name[0] = static_cast<char>('0' + v);
        }
        O.raids[v].state = 2;
        N.raids[v].state = 3;
    }
    JmbEventList list;
    // 0x1F sets bits 0 to 4, one disk error for each port.
    ASSERT_EQ(diffJmbRecords(O, N, 2, 5, 0x1F, {saveFlag, saved}, list), kJmbMaxEvents);
    std::vector<Event> expected;
    // The comparison is by position: plugged, unplugged, RAID changes, then disk errors.
    for (int p = 0; p < kJmbPorts; ++p) expected.push_back({15, 0, p});
    for (int p = 0; p < kJmbPorts; ++p) expected.push_back({16, 0, p});
    for (int v = 0; v < kJmbRaids; ++v) expected.push_back({4, v, 0});
    for (int p = 0; p < kJmbPorts; ++p) expected.push_back({17, 0, p});
    std::vector<Event> got;
    for (const JmbEvent& e : list) {
        got.push_back({e.code, e.raid, e.port});
        EXPECT_EQ(e.controller, 2);
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(saveFlag);  // the one-shot save is asked for again
}

}  // namespace
}  // namespace qmv::jmb39x
