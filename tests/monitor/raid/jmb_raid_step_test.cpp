// The RAID step on a JMB39X controller: what the tab shows, how the
// controller's events change the disk cells and make event lines, and the
// alarms they raise.
#include <gtest/gtest.h>

#include <functional>

#include "tests/monitor/raid/RaidFixture.h"

namespace qmv::monitor::test_support {
namespace {

constexpr uint32_t kDisk0Bit = 1u << 18;
constexpr uint32_t kDisk1Bit = 1u << 19;
constexpr int64_t kLongestCycleMs = 5000;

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
    EXPECT_TRUE(eventLines().empty());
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
// the way back to normal from rebuilding hides the popup, and each event is
// a line with its time, its controller and the volume by its name.
TEST_F(JmbRaidStepTest, MemberPulledRebuiltAndNormalAgain) {
    start();
    cycle.run();
    ASSERT_TRUE(controller->unplug(1));
    const std::string pulledAt = stamp();
    cycle.run();
    EXPECT_EQ(status(1), "msg 80");
    EXPECT_EQ(alarms.AlarmWord, kDisk1Bit);
    EXPECT_EQ(message(), "msg 93");
    EXPECT_EQ(form.Message_Lbl->font().color, platform::colors::Red);
    EXPECT_EQ(debug.lines, (std::vector<std::string>{
                               "RAIDSTATE_DEGRADE_UNPLUGGED",
                               "Event -> RAID 0 (QMV MIRROR) Disk 1 is degrade", "msg 93"}));
    EXPECT_EQ(eventLines(),
              (std::vector<std::string>{
                  pulledAt + "RAID controller 0: RAID 0 (QMV MIRROR) Disk 1 is degrade"}));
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
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 76 0%");
    EXPECT_EQ(eventLines().back(),
              stamp() + "RAID controller 0: RAID 0 (QMV MIRROR) Disk 1 is rebuilding now");

    p.clock.advanceTo(p.clock.monotonicMs() + 601 * 1000);
    cycle.run();
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
    EXPECT_EQ(popupsHidden, 1);
    EXPECT_EQ(message(), "msg 75");
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 77 msg 78");
    // The disk that was rebuilt, not the event's port 0.
    EXPECT_EQ(eventLines().back(),
              stamp() + "RAID controller 0: RAID 0 (QMV MIRROR) Disk 1 rebuilding done");
}

// "Error" stays on the cell as long as the port's error flags are set, so
// the alarm lasts as long as the error; flags that read 0 change nothing.
TEST_F(JmbRaidStepTest, DiskErrorStaysWhileItsFlagsAreSet) {
    start();
    cycle.run();
    ASSERT_TRUE(controller->diskError(0, 0));
    cycle.run();
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_FALSE(debug.has("DISKSTATE_ERROR"));
    EXPECT_TRUE(eventLines().empty());

    ASSERT_TRUE(controller->diskError(0, 0x04));
    cycle.run();
    EXPECT_EQ(status(0), "Error");
    EXPECT_EQ(debug.count("DISKSTATE_ERROR"), 1);
    EXPECT_EQ(debug.count("Event -> Disk 0 is error"), 1);
    EXPECT_EQ(eventLines(),
              (std::vector<std::string>{stamp() + "RAID controller 0: Disk 0 is error"}));
    EXPECT_EQ(message(), "msg 86");
    EXPECT_EQ(alarms.AlarmWord, kDisk0Bit);
    EXPECT_EQ(popupTexts.size(), 1u);

    for (int i = 0; i < 3; ++i) {
        cycle.run();
        EXPECT_EQ(status(0), "Error");
        EXPECT_EQ(message(), "msg 86");
        EXPECT_EQ(alarms.AlarmWord, kDisk0Bit);
    }
    EXPECT_EQ(popupTexts.size(), 1u);

    // The flags clear: the volume's Normal is shown again, and leaving the
    // error state does not hide the popup.
    ASSERT_TRUE(controller->clearDiskError(0));
    cycle.run();
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
    EXPECT_EQ(message(), "msg 75");
    EXPECT_EQ(popupsHidden, 0);
}

// A stripe made of ports 2 and 3 takes away PhysicalDrive3, the drive the
// controller is reached through: the step finds the controller's new drive
// before it asks the old one, so the cycle does not freeze, and a volume
// deleted again a cycle later still leaves its lines.
TEST_F(JmbRaidStepTest, AVolumeMadeAndDeletedQuicklyLeavesLinesWithoutAFrozenCycle) {
    start();
    cycle.run();
    ASSERT_EQ(controller->createRaid("QMV STRIPE", "9C0D3E11", 0, {2, 3}), 1);
    EXPECT_LE(timedCycle(), kLongestCycleMs);
    const std::string madeAt = stamp();
    ASSERT_TRUE(controller->deleteRaid(1));
    EXPECT_LE(timedCycle(), kLongestCycleMs);
    EXPECT_EQ(eventLines(), (std::vector<std::string>{
                                madeAt + "RAID controller 0: Disk 2 joins RAID 1 (QMV STRIPE)",
                                madeAt + "RAID controller 0: Disk 3 joins RAID 1 (QMV STRIPE)",
                                stamp() + "RAID controller 0: RAID 1 (QMV STRIPE) is deleted"}));
    EXPECT_EQ(debug.count("DISKSTATE_RAIDTONONRAID"), 1);
    EXPECT_EQ(debug.count("Event -> RAID 1 (QMV STRIPE) is deleted"), 1);
    // Ports 2 and 3 lie outside the grid: the disks' cells are untouched.
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
}

// Events 18 and 20 come once per disk of the volume; only the first of a
// list is handled, and it names the volume the disk belongs to now (18) or
// belonged to (20) by its index and readable name.
TEST_F(JmbRaidStepTest, RaidOwnerChangeAndDeletionNameTheVolumeOnce) {
    start();
    cycle.run();
    ASSERT_EQ(controller->createRaid("QMV STRIPE", "9C0D3E11", 0, {2, 3}), 1);
    cycle.run();
    EXPECT_EQ(debug.count("DISKSTATE_RAIDOWNERCHANGE"), 0);

    ASSERT_TRUE(controller->deleteRaid(1));
    ASSERT_EQ(controller->createRaid("QMV STRIPE 2", "9C0D3E12", 0, {2, 3}), 1);
    cycle.run();
    EXPECT_EQ(debug.count("DISKSTATE_RAIDOWNERCHANGE"), 1);
    EXPECT_EQ(debug.count("Event -> RAID 1 (QMV STRIPE 2) is created"), 1);
    EXPECT_EQ(eventLines().back(), stamp() + "RAID controller 0: RAID 1 (QMV STRIPE 2) is created");

    ASSERT_TRUE(controller->deleteRaid(1));
    cycle.run();
    EXPECT_EQ(debug.count("DISKSTATE_RAIDTONONRAID"), 1);
    EXPECT_EQ(debug.count("Event -> RAID 1 (QMV STRIPE 2) is deleted"), 1);
    EXPECT_EQ(eventLines().back(), stamp() + "RAID controller 0: RAID 1 (QMV STRIPE 2) is deleted");
    EXPECT_EQ(eventLines().size(), 4u);  // two disks joined, one made over, one deleted
}

TEST_F(JmbRaidStepTest, PortsOutsideTheGridStillRunThroughTheEventTable) {
    start();
    cycle.run();
    ASSERT_TRUE(controller->unplug(2));
    cycle.run();
    EXPECT_EQ(debug.count("DISKSTATE_UNPLUGGED"), 1);
    EXPECT_EQ(debug.count("Event -> Disk 2 is unplugged"), 1);
    EXPECT_EQ(eventLines(),
              (std::vector<std::string>{stamp() + "RAID controller 0: Disk 2 is unplugged"}));
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(alarms.AlarmWord, 0u);
}

// Two volumes on one controller: a mirror on ports 0 and 1, a stripe on
// ports 2 and 3.
class JmbTwoVolumesTest : public RaidFixture {
  protected:
    JmbTwoVolumesTest() { controller->defineRaid("QMV STRIPE", "9C0D3E11", 0, {2, 3}); }
};

// Only a volume a port belongs to writes its cell: the healthy stripe does
// not write Normal over the mirror's pulled disk, and the summary is the
// worst state of the two.
TEST_F(JmbTwoVolumesTest, AHealthyStripeDoesNotHideADegradedMirror) {
    start();
    cycle.run();
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 77 msg 78");
    ASSERT_TRUE(controller->unplug(1));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        cycle.run();
        EXPECT_EQ(status(0), "msg 78");
        EXPECT_EQ(status(1), "msg 80");
        EXPECT_EQ(form.RAIDStatus->caption(), "msg 77 msg 128");
        EXPECT_EQ(alarms.AlarmWord, kDisk1Bit);
        EXPECT_EQ(raid.diskState(1), 4);
        EXPECT_EQ(message(), "msg 93");
    }
    EXPECT_EQ(popupTexts.size(), 1u);
}

struct SummaryCase {
    const char* what;
    std::function<void(machine::JmbControllerModel&)> change;
    std::string summary;
    std::string disk0, disk1;
};

// One after the other on the same controller.
TEST_F(JmbTwoVolumesTest, TheSummaryIsTheWorstStateOfTheVolumes) {
    const SummaryCase cases[] = {
        {"mirror rebuilding beside a normal stripe",
         [](auto& c) {
             c.degrade(0);
             c.startRebuild(0, 1);
         },
         "msg 76 0%", "msg 78", "msg 79"},
        {"stripe broken beside the rebuilding mirror", [](auto& c) { c.unplug(3); },
         "msg 77 msg 127", "msg 78", "msg 79"},
        {"mirror normal again beside the broken stripe", [](auto& c) { c.finishRebuild(0); },
         "msg 77 msg 127", "msg 78", "msg 78"},
    };
    start();
    cycle.run();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*controller);
        cycle.run();
        cycle.run();
        EXPECT_EQ(form.RAIDStatus->caption(), c.summary);
        EXPECT_EQ(status(0), c.disk0);
        EXPECT_EQ(status(1), c.disk1);
    }
}

class JmbSingleDisksTest : public RaidFixture {
  protected:
    JmbSingleDisksTest() : RaidFixture({0}, false) {}
};

TEST_F(JmbSingleDisksTest, SingleDiskIsNoAlarmAndAnEmptyPortIsUnplugged) {
    start();
    cycle.run();
    EXPECT_EQ(status(0), "msg 81");
    EXPECT_EQ(capacity(0), "32G");
    EXPECT_EQ(status(1), "msg 80");
    EXPECT_EQ(capacity(1), "");
    EXPECT_EQ(alarms.AlarmWord, kDisk1Bit);
    EXPECT_EQ(raid.diskState(0), 0);
    EXPECT_EQ(message(), "msg 93");
    EXPECT_EQ(popupTexts.size(), 1u);
}

class JmbTwoSingleDisksTest : public RaidFixture {
  protected:
    JmbTwoSingleDisksTest() : RaidFixture({0, 1}, false) {
        settings.TemperatureMonitorEnable = true;
        settings.CpuAlarmEnable = true;
        settings.CpuMax = 60;
        settings.EmailAlarm = true;
        now.cpu = now.sys = now.local = Deg::of(44);
    }
};

// Single disks raise nothing: once an earlier alarm (the CPU's) is over, the
// message line is back to normal, and a later alarm's mail lists no disk.
TEST_F(JmbTwoSingleDisksTest, TheMessageLineReturnsToNormalAfterAnEarlierAlarm) {
    start();
    runWith({70u, 70u, 70u}, [this](uint32_t v) { now.cpu = Deg::of(static_cast<int32_t>(v)); });
    ASSERT_EQ(message(), "msg 55");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0], 1u << alarm_bit::CpuHigh);
    runWith({44u, 44u}, [this](uint32_t v) { now.cpu = Deg::of(static_cast<int32_t>(v)); });
    EXPECT_EQ(status(0), "msg 81");
    EXPECT_EQ(status(1), "msg 81");
    EXPECT_EQ(message(), "msg 75");
    EXPECT_EQ(form.Message_Lbl->font().color, platform::colors::Black);
    EXPECT_EQ(alarms.AlarmWord, 0u);

    settings.SysAlarmEnable = true;
    runWith({95u, 95u, 95u}, [this](uint32_t v) { now.sys = Deg::of(static_cast<int32_t>(v)); });
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails.back(), 1u << alarm_bit::SysHigh);
}

}  // namespace
}  // namespace qmv::monitor::test_support
