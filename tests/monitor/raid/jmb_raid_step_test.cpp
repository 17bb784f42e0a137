// The RAID step on a JMB39X controller: what the tab shows, how the
// controller's events change the disk cells, and the alarms they raise.
#include <gtest/gtest.h>

#include "tests/monitor/raid/RaidFixture.h"

namespace qmv::monitor::test_support {
namespace {

constexpr uint32_t kDisk0Bit = 1u << 18;
constexpr uint32_t kDisk1Bit = 1u << 19;

class JmbRaidStepTest : public RaidFixture {};

TEST_F(JmbRaidStepTest, MirrorShowsNormalDisksCapacitiesAndItsState) {
    start();
    ASSERT_EQ(state.RaidKind, 2);
    ASSERT_TRUE(settings.RaidMonitorEnable);
    cycle.run();
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(capacity(0), "32G");
    EXPECT_EQ(capacity(1), "32G");
    EXPECT_TRUE(form.RAIDStatus->visible());
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 77 msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
    EXPECT_EQ(message(), "msg 75");
    EXPECT_TRUE(popupTexts.empty());
}

TEST_F(JmbRaidStepTest, NoControllerSwitchesRaidOffAndHidesTheTab) {
    platform::DeviceRegistry none;
    jmb39x::JmbControllers nothing{none, p.clock};
    RaidMonitor off{settings, tables, nothing};
    off.SelectRaidBackend(services, state, form);
    EXPECT_EQ(state.RaidKind, 0);
    EXPECT_EQ(state.RaidStatusMessage, 123);
    EXPECT_FALSE(settings.RaidMonitorEnable);
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 123");
    EXPECT_TRUE(form.RAIDStatus->visible());
    EXPECT_FALSE(form.StringGrid1->visible());
    EXPECT_FALSE(form.StringGrid2->visible());
    EXPECT_FALSE(form.RAIDTab->visible());
    EXPECT_FALSE(form.RAIDTab->tabVisible());
}

// Unplugged, plugged back and rebuilt: each change fires the channels once,
// and the way back to normal from rebuilding hides the popup.
TEST_F(JmbRaidStepTest, MemberPulledRebuiltAndNormalAgain) {
    start();
    cycle.run();
    ASSERT_TRUE(controller->unplug(1));
    cycle.run();
    EXPECT_EQ(status(1), "msg 80");
    EXPECT_EQ(alarms.AlarmWord, kDisk1Bit);
    EXPECT_EQ(message(), "msg 93");
    EXPECT_EQ(form.Message_Lbl->font().color, platform::colors::Red);
    EXPECT_TRUE(debug.has("RAIDSTATE_DEGRADE_UNPLUGGED"));
    EXPECT_TRUE(debug.has("Event -> RAID 0 Disk 1 is degrade"));
    ASSERT_EQ(popupTexts.size(), 1u);
    EXPECT_EQ(popupTexts[0], "msg 93");
    EXPECT_EQ(alarms.PopupFontSize, kInitialPopupFontSize);  // kept on this backend
    EXPECT_FALSE(form.BlinkTimer->enabled());                // no blinking either

    cycle.run();  // the same state: raised, not fired again
    EXPECT_EQ(popupTexts.size(), 1u);
    EXPECT_EQ(alarms.AlarmWord, kDisk1Bit);
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 77 msg 128");

    ASSERT_TRUE(controller->plug(1, storage.disk("d1")));
    ASSERT_TRUE(controller->startRebuild(0, 1));
    cycle.run();
    EXPECT_EQ(status(1), "msg 79");
    EXPECT_EQ(message(), "msg 91");
    EXPECT_EQ(popupTexts.size(), 2u);
    EXPECT_EQ(form.RAIDStatus->caption().rfind("msg 76 ", 0), 0u);

    p.clock.advanceTo(p.clock.monotonicMs() + 601 * 1000);
    cycle.run();
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
    EXPECT_EQ(popupsHidden, 1);
    EXPECT_EQ(message(), "msg 75");
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 77 msg 78");
}

TEST_F(JmbRaidStepTest, DiskErrorShowsErrorOnceAndFlagsZeroChangeNothing) {
    start();
    cycle.run();
    ASSERT_TRUE(controller->diskError(0, 0));
    cycle.run();
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_FALSE(debug.has("DISKSTATE_ERROR"));

    ASSERT_TRUE(controller->diskError(0, 0x04));
    cycle.run();
    EXPECT_EQ(status(0), "Error");
    EXPECT_TRUE(debug.has("DISKSTATE_ERROR"));
    EXPECT_TRUE(debug.has("Event -> Disk 0 is error"));
    EXPECT_EQ(message(), "msg 86");
    EXPECT_EQ(alarms.AlarmWord, kDisk0Bit);
    EXPECT_EQ(popupTexts.size(), 1u);

    // The volume is still normal: the next display pass writes Normal again,
    // and leaving the error state does not hide the popup.
    cycle.run();
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
    EXPECT_EQ(popupsHidden, 0);
}

// Events 18 and 20 come once per disk of the volume; only the first of a
// list is handled. A volume made of single disks is event 19 (not handled).
TEST_F(JmbRaidStepTest, RaidOwnerChangeAndDeletionAreTracedOnce) {
    start();
    cycle.run();
    ASSERT_EQ(controller->createRaid("QMV STRIPE", "9C0D3E11", 0, {2, 3}), 1);
    cycle.run();
    EXPECT_EQ(debug.count("DISKSTATE_RAIDOWNERCHANGE"), 0);

    ASSERT_TRUE(controller->deleteRaid(1));
    ASSERT_EQ(controller->createRaid("QMV STRIPE 2", "9C0D3E12", 0, {2, 3}), 1);
    cycle.run();
    EXPECT_EQ(debug.count("DISKSTATE_RAIDOWNERCHANGE"), 1);
    EXPECT_EQ(debug.countStarting("Event -> RAID 0 ("), 1);

    ASSERT_TRUE(controller->deleteRaid(1));
    cycle.run();
    EXPECT_EQ(debug.count("DISKSTATE_RAIDTONONRAID"), 1);
    EXPECT_EQ(debug.count("Event -> RAID 0 is deleted"), 1);
    // Ports 2 and 3 lie outside the grid: the disks' cells are untouched.
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
}

TEST_F(JmbRaidStepTest, PortsOutsideTheGridStillRunThroughTheEventTable) {
    start();
    cycle.run();
    ASSERT_TRUE(controller->unplug(2));
    cycle.run();
    EXPECT_TRUE(debug.has("DISKSTATE_UNPLUGGED"));
    EXPECT_TRUE(debug.has("Event -> Disk 2 is unplugged"));
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
}

class JmbSingleDisksTest : public RaidFixture {
  protected:
    JmbSingleDisksTest() : RaidFixture({0}, false) {}
};

TEST_F(JmbSingleDisksTest, SingleDiskAndEmptyPortWithoutVolume) {
    start();
    cycle.run();
    EXPECT_EQ(status(0), "msg 81");
    EXPECT_EQ(capacity(0), "32G");
    EXPECT_EQ(status(1), "msg 80");
    EXPECT_EQ(capacity(1), "");
    // A single disk matches no disk state: its bit is raised, nothing fires
    // for it; the empty port reads as unplugged.
    EXPECT_EQ(alarms.AlarmWord, kDisk0Bit | kDisk1Bit);
    EXPECT_EQ(message(), "msg 93");
    EXPECT_EQ(popupTexts.size(), 1u);
}

}  // namespace
}  // namespace qmv::monitor::test_support
