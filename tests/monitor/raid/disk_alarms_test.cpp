// The disk alarm evaluation of both backends on status cells set by hand.
#include <gtest/gtest.h>

#include "monitor/raid/DiskAlarms.h"
#include "tests/monitor/engine/CycleFixture.h"

namespace qmv::monitor::test_support {
namespace {

// Writes status cells by hand and checks what DiskAlarms makes of them: a state per disk, the
// message line, an alarm bit and the popup. A disk's text sits at cell (disk + 1, 1) and its bit
// is 18 + disk. DiskAlarms remembers states between evaluations, so a test either repeats calls on
// one object to see changes or builds a fresh one per case. The form and the alarm state are
// shared by all cases of a test, so a case must set up the cells it relies on.
class DiskAlarmsTest : public CycleFixture {
  protected:
    DiskAlarmsTest() {
        settings.RaidMonitorEnable = true;
        settings.PopupMessageAlarm = true;
        cycle.hooks.hidePopup = [this] { ++popupsHidden; };
    }
    // One evaluation with the two cells as given (the cycle's start clears
    // AlarmRaised, as the monitor cycle does).
    void evaluate(RaidBackend backend, const std::string& disk0, const std::string& disk1) {
        form.StringGrid1->setCell(1, 1, disk0);
        form.StringGrid1->setCell(2, 1, disk1);
        alarms.AlarmRaised = false;
        diskAlarms.evaluate(backend, cycle);
    }
    DiskAlarms diskAlarms{form, tables};
    int popupsHidden = 0;
};

// State and alarm are separate answers: "Error" on SteelVine matches no state yet still raises the
// disk's bit, while "msg 111" gives neither.
struct StateCase {
    RaidBackend backend;
    std::string cell;
    int state;          // 0: matches none
    bool alarm = true;  // false: a cell that is no alarm
};

TEST_F(DiskAlarmsTest, CellTextsGiveTheStatesOfEachBackend) {
    const auto sv = RaidBackend::SteelVine;
    const auto jmb = RaidBackend::Jmb;
    const StateCase cases[] = {
        {sv, "msg 113", 1},
        {sv, "msg 79", 2},
        {sv, "msg 112", 3},
        {sv, "msg 80", 4},
        {sv, "msg 114", 5},
        {sv, "Error", 0},
        {sv, "msg 115", 6},
        {sv, "msg 116", 7},
        {sv, "msg 117", 8},
        {jmb, "Error", 5},
        {jmb, "msg 114", 0},
        {jmb, "msg 80", 4},
        // A single disk and a disk plugged in again are what they are, no alarm.
        {sv, "msg 111", 0, false},
        {jmb, "msg 81", 0, false},
        {sv, "msg 81", 0, false},
        {jmb, "msg 111", 0, false},
    };
    for (const auto& c : cases) {
        for (int disk = 0; disk < 2; ++disk) {
            // A new evaluator and a cleared AlarmState keep the previous pass from counting as an
            // earlier state. The other disk's cell is emptied so that only the disk under test can
            // write the message.
            DiskAlarms fresh{form, tables};
            form.Message_Lbl->setCaption("before");
            form.StringGrid1->setCell(1, 1, disk == 0 ? c.cell : "");
            form.StringGrid1->setCell(2, 1, disk == 1 ? c.cell : "");
            alarms = AlarmState{};
            fresh.evaluate(c.backend, cycle);
            SCOPED_TRACE(c.cell + " disk " + std::to_string(disk));
            EXPECT_EQ(fresh.state(c.backend, disk).current, c.state);
            // Each disk has its own run of messages: state 4 is 81 + 4 = "msg 85" on disk 0 and 89
            // + 4 = "msg 93" on disk 1. State 0 leaves the caption as it was.
            const int base = disk == 0 ? 81 : 89;
            EXPECT_EQ(form.Message_Lbl->caption(),
                      c.state != 0 ? "msg " + std::to_string(base + c.state) : "before");
            EXPECT_EQ(alarms.bit(18 + disk), c.alarm);
            EXPECT_EQ(alarms.AlarmRaised, c.alarm);
        }
    }
}

TEST_F(DiskAlarmsTest, EmptyCellsDoNothing) {
    // An empty cell neither raises nor clears, so a bit that is already set has to survive the
    // call.
    alarms.setBit(18);
    evaluate(RaidBackend::Jmb, "", "");
    EXPECT_TRUE(alarms.bit(18));
    EXPECT_FALSE(alarms.AlarmRaised);
}

TEST_F(DiskAlarmsTest, ChannelsFireOncePerChangeOfState) {
    evaluate(RaidBackend::SteelVine, "msg 80", "msg 78");
    evaluate(RaidBackend::SteelVine, "msg 80", "msg 78");
    ASSERT_EQ(popupTexts.size(), 1u);
    EXPECT_EQ(popupTexts[0], "msg 85");
    EXPECT_EQ(alarms.PopupFontSize, 10 + 85 % 7);  // the message's size on this backend
    EXPECT_TRUE(form.BlinkTimer->enabled());
    // Both disks change state, adding two popups to the first: disk 0 goes to state 2, "msg 83",
    // and disk 1 to state 7, 89 + 7 = "msg 96".
    evaluate(RaidBackend::SteelVine, "msg 79", "msg 116");
    EXPECT_EQ(popupTexts.size(), 3u);
    EXPECT_EQ(form.Message_Lbl->caption(), "msg 96");  // disk 1 comes last
    EXPECT_EQ(alarms.AlarmWord, (1u << 18) | (1u << 19));
}

// Plugged in again after Unplugged, or a single disk after an alarm: the
// disk is well, its bit clears and nothing fires; the next change fires again.
TEST_F(DiskAlarmsTest, HealthyCellsAfterAnAlarmClearTheDisk) {
    for (const auto& [backend, healthy] :
         {std::pair{RaidBackend::SteelVine, "msg 111"}, std::pair{RaidBackend::Jmb, "msg 81"}}) {
        SCOPED_TRACE(healthy);
        DiskAlarms fresh{form, tables};
        popupTexts.clear();
        auto evaluateFresh = [&](const std::string& disk1) {
            form.StringGrid1->setCell(1, 1, "msg 78");
            form.StringGrid1->setCell(2, 1, disk1);
            alarms.AlarmRaised = false;
            fresh.evaluate(backend, cycle);
        };
        evaluateFresh("msg 80");
        evaluateFresh(healthy);
        EXPECT_EQ(fresh.state(backend, 1).current, 0);
        EXPECT_FALSE(alarms.bit(19));
        EXPECT_FALSE(alarms.AlarmRaised);
        EXPECT_EQ(popupTexts.size(), 1u);
        // The healthy cell took the state back to 0, so the same "msg 80" counts as a change and
        // fires a second popup.
        evaluateFresh("msg 80");
        EXPECT_EQ(popupTexts.size(), 2u);
    }
}

struct BackCase {
    RaidBackend backend;
    std::string from;
    bool hides;
};

TEST_F(DiskAlarmsTest, BackToNormalHidesThePopupOnlyFromItsBackendsState) {
    // The same text decides differently by backend: leaving "msg 112" hides the popup on SteelVine
    // but not on Jmb, and "msg 79" the other way round. The alarm bit clears in every case, hidden
    // popup or not.
    const BackCase cases[] = {
        {RaidBackend::SteelVine, "msg 112", true}, {RaidBackend::SteelVine, "msg 79", false},
        {RaidBackend::SteelVine, "msg 80", false}, {RaidBackend::Jmb, "msg 79", true},
        {RaidBackend::Jmb, "msg 112", false},      {RaidBackend::Jmb, "Error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        DiskAlarms fresh{form, tables};
        popupsHidden = 0;
        form.StringGrid1->setCell(1, 1, c.from);
        fresh.evaluate(c.backend, cycle);
        EXPECT_TRUE(alarms.bit(18));
        form.StringGrid1->setCell(1, 1, "msg 78");
        fresh.evaluate(c.backend, cycle);
        EXPECT_EQ(popupsHidden, c.hides ? 1 : 0);
        EXPECT_FALSE(alarms.bit(18));
        EXPECT_EQ(fresh.state(c.backend, 0).current, 0);
        EXPECT_EQ(fresh.state(c.backend, 0).reported, 0);
    }
}

}  // namespace
}  // namespace qmv::monitor::test_support
