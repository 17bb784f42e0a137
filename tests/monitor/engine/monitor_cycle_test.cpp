// The monitor cycle on scripted readings: debounce, latches and their
// release, the display rules per chip code, the alarm channels, and the
// cycle's guards (all monitors off, re-entry, a limit that is no number).
#include <gtest/gtest.h>

#include <algorithm>

#include "monitor/startup/StartupServices.h"
#include "tests/monitor/engine/CycleFixture.h"

namespace qmv::monitor {
namespace {

using test_support::Deg;
using test_support::F;
using test_support::U;
namespace colors = platform::colors;

class MonitorCycleTest : public test_support::CycleFixture {
  protected:
    // Tests notice an alarm through popupTexts, so the popup message channel is on for the whole
    // class. Mail, popup window and log stay as the fixture sets them until a test asks for them.
    MonitorCycleTest() { settings.PopupMessageAlarm = true; }

    // Turns on the temperature monitor and the CPU alarm and gives each temperature a quiet 40. It
    // switches nothing off and leaves the latches and counts in alarms alone, so a test that calls
    // it for a second case must reset alarms itself.
    void cpuOnly() {
        settings.TemperatureMonitorEnable = true;
        settings.CpuAlarmEnable = true;
        now.cpu = Deg::of(40);
        now.sys = Deg::of(40);
        now.local = Deg::of(40);
    }
    // Cycles run so far in which a channel fired, 1-based.
    std::vector<int> firingCycles(std::initializer_list<std::uint32_t> cpu) {
        // Numbering restarts at 1 with each call, but latches and debounce counts carry over from
        // the call before. Two calls in a row therefore behave like one longer run of samples.
        std::vector<int> fired;
        int n = 0;
        for (auto v : cpu) {
            ++n;
            // A grown popup list marks the cycle as firing. Two popups in the same cycle still add
            // one entry, so tests that care about the number of popups look at popupTexts
            // directly.
            const auto before = popupTexts.size();
            now.cpu = Deg::of(v);
            cycle.run();
            if (popupTexts.size() != before) fired.push_back(n);
        }
        return fired;
    }
};

// A reading above 140 is displayed as an error but still counts as a high alarm, with message 54
// instead of 55. No latch holds it back: the count reaches three at samples 3, 6 and 9 and starts
// again each time.
TEST_F(MonitorCycleTest, CpuAbove140ShowsErrAndFiresOnEveryThirdSample) {
    cpuOnly();
    const auto fired = firingCycles({141, 141, 141, 141, 141, 141, 141, 141, 141});
    EXPECT_EQ(fired, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "Err");
    EXPECT_EQ(form.CPUTemperture_Lbl->font().color, colors::Red);
    EXPECT_EQ(form.Message_Lbl->caption(), "msg 54");
    EXPECT_EQ(form.Message_Lbl->font().color, colors::Red);
    EXPECT_TRUE(alarms.bit(alarm_bit::CpuHigh));
    // The font size follows from the message number: 54 % 7 is 5, so the popup text gets size 15.
    EXPECT_EQ(alarms.PopupFontSize, 10 + 54 % 7);
    EXPECT_TRUE(form.BlinkTimer->enabled());
}

// The latch lets go at Max - Tolerance, here 80 - 3 = 77, and 77 itself is enough. A reading equal
// to Max already counts as high, which is why runs of 80 complete the debounce.
TEST_F(MonitorCycleTest, CpuHighLatchHoldsUntilMaxMinusTolerance) {
    cpuOnly();
    settings.CpuMax = 80;
    settings.CpuTolerance = 3;
    // Fires once; persisting heat raises without firing; 78 keeps the latch.
    EXPECT_EQ(firingCycles({81, 82, 83, 84, 85, 86, 78, 80, 80, 80}), (std::vector<int>{3}));
    EXPECT_EQ(popupTexts.back(), "msg 55");
    EXPECT_EQ(form.Message_Lbl->caption(), "msg 55");  // raised again at the tenth
    // 77 releases; the next run of three fires again.
    EXPECT_EQ(firingCycles({77, 80, 80, 80}), (std::vector<int>{4}));
}

// Readings are unsigned while limits may be negative. Compared as unsigned, a Min of -5 would
// become 4294967291 and 48 would look far too low, and a Max of -1 would become 4294967295 and
// never be exceeded.
TEST_F(MonitorCycleTest, NegativeLimitsCompareAsSignedNumbers) {
    struct Case {
        std::int32_t min, max;
        std::vector<int> fired;
        const char* message;
    };
    const Case cases[] = {
        {-5, 80, {}, "msg 75"},  // 48 is above a negative Min
        {0, -1, {3}, "msg 55"},  // and above a negative Max
        {-300, -200, {3}, "msg 55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        // The second case leaves the high latch set, and 48 is far above the third case's release
        // point. Without this reset the third case would raise its message but not fire.
        alarms = {};
        cpuOnly();
        settings.CpuMin = c.min;
        settings.CpuMax = c.max;
        EXPECT_EQ(firingCycles({48, 48, 48}), c.fired);
        EXPECT_EQ(form.Message_Lbl->caption(), c.message);
    }
}

// AlarmWord tells what the latest cycle raised, not whether the condition lasts. The fourth 90 is
// as hot as the first three, yet it is only the first of a new count, so the word drops to zero
// and the status line returns to message 75.
TEST_F(MonitorCycleTest, QuietCycleClearsAlarmWordAndRestoresStatusLine) {
    cpuOnly();
    firingCycles({90, 90, 90});
    // Makes sure an alarm was raised first; otherwise the zero expected below would prove nothing.
    ASSERT_NE(alarms.AlarmWord, 0u);
    firingCycles({90});  // counting again: nothing raised in this cycle
    EXPECT_EQ(alarms.AlarmWord, 0u);
    EXPECT_EQ(form.Message_Lbl->caption(), "msg 75");
    EXPECT_EQ(form.Message_Lbl->font().color, colors::Black);
    EXPECT_EQ(alarms.HighLatch[itemIndex(Item::Cpu)], true);  // latches are kept
}

// The low latch mirrors the high one, but its release is strict: with Min 1000 and Tolerance 100
// the fan must turn faster than 1100, so 1100 keeps the latch and 1101 releases it.
TEST_F(MonitorCycleTest, CpuFanLowLatchNeedsMoreThanMinPlusTolerance) {
    settings.FanMonitorEnable = true;
    settings.Fan1AlarmEnable = true;
    settings.Fan1Min = 1000;
    settings.Fan1Tolerance = 100;
    now.fan2 = U::of(2000);
    std::vector<std::string> fired;
    // The hook reads the text from settings at the moment it is called, so this also requires the
    // cycle to store PopupText before it opens the popup.
    cycle.hooks.showPopup = [&] { fired.push_back(settings.PopupText); };
    runWith({900u, 900u, 900u}, [&](std::uint32_t v) { now.fan1 = U::of(v); });
    EXPECT_EQ(fired, (std::vector<std::string>{"msg 63"}));
    EXPECT_EQ(form.FAN1RPM_Lbl->font().color, colors::Blue);
    // 1100 is not above Min + Tolerance: still latched, no new alarm.
    runWith({1100u, 900u, 900u, 900u}, [&](std::uint32_t v) { now.fan1 = U::of(v); });
    EXPECT_EQ(fired.size(), 1u);
    runWith({1101u, 900u, 900u, 900u}, [&](std::uint32_t v) { now.fan1 = U::of(v); });
    EXPECT_EQ(fired.size(), 2u);
}

// A speed up to 500 is treated as a standing fan, and the zero is used for the alarm as well as
// for the label. With Min at 1 a raw 500 would be fine, so the expected popup shows that the
// comparison sees 0.
TEST_F(MonitorCycleTest, FanAt500rpmOrBelowReadsZero) {
    settings.FanMonitorEnable = true;
    settings.Fan1AlarmEnable = true;
    settings.Fan1Min = 1;
    struct Case {
        std::uint32_t rpm;
        const char* shown;
        bool fires;
    };
    for (const Case c : {Case{500, "0", true}, Case{501, "501", false}, Case{0, "0", true}}) {
        SCOPED_TRACE(c.rpm);
        // Latch, count and popups of one speed must not decide the result of the next.
        alarms = {};
        popupTexts.clear();
        runWith({c.rpm, c.rpm, c.rpm}, [&](std::uint32_t v) { now.fan1 = U::of(v); });
        EXPECT_EQ(form.FAN1RPM_Lbl->caption(), c.shown);
        EXPECT_EQ(!popupTexts.empty(), c.fires);
    }
}

// Voltages have no latch: a steady 13.5 above a Max of 13 fires again after every three cycles,
// where a CPU reading between Max and 140 would fire once and then stay latched.
TEST_F(MonitorCycleTest, VoltageWithoutLatchFiresOnEveryThirdCycle) {
    settings.VoltageMonitorEnable = true;
    settings.V12AlarmEnable = true;
    settings.V12Max = "13";
    now.v33 = F::of(3.3f);
    now.vcore = F::of(1.2f);
    std::vector<int> fired;
    // The loop is written out because firingCycles feeds the CPU reading, not a voltage.
    for (int n = 1; n <= 9; ++n) {
        const auto before = popupTexts.size();
        now.v12 = F::of(13.5f);
        cycle.run();
        if (popupTexts.size() != before) fired.push_back(n);
    }
    EXPECT_EQ(fired, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(popupTexts.back(), "msg 68");
    EXPECT_EQ(form.V12_Lbl->caption(), "13.50");
    EXPECT_EQ(form.V12_Lbl->font().color, colors::Red);
}

// Voltage limits are kept as text and must be read anew in each cycle together with the decimal
// separator. A value parsed once and kept would leave the old limit of 14 in force and the second
// run silent.
TEST_F(MonitorCycleTest, AChangedLimitOrDecimalSeparatorTakesEffectAtTheNextCycle) {
    settings.VoltageMonitorEnable = true;
    settings.V12AlarmEnable = true;
    settings.V12Max = "14";
    now.v33 = F::of(3.3f);
    now.vcore = F::of(1.2f);
    runWith({13.5f, 13.5f, 13.5f, 13.5f}, [&](float v) { now.v12 = F::of(v); });
    EXPECT_TRUE(popupTexts.empty());
    settings.V12Max = "13";
    // The third reading completes the debounce and fires; the fourth starts a new count, hence
    // exactly one popup.
    runWith({13.5f, 13.5f, 13.5f, 13.5f}, [&](float v) { now.v12 = F::of(v); });
    EXPECT_EQ(popupTexts, (std::vector<std::string>{"msg 68"}));
    // "13,9" is 13.9 once the comma is the separator, and 139 never was a limit.
    popupTexts.clear();
    // Drops the count left by that fourth reading, so the run with the comma starts from zero.
    alarms = {};
    settings.V12Max = "13,9";
    settings.LocaleDecimal = ",";
    runWith({13.5f, 13.5f, 13.5f, 13.5f}, [&](float v) { now.v12 = F::of(v); });
    EXPECT_TRUE(popupTexts.empty());
}

// Counting and raising use different comparisons. A reading equal to Min adds to the count, but
// the alarm needs a reading below Min. After four readings of 4.5 the count stands at 4, so a
// single 4.4 raises at once instead of waiting for three low samples.
TEST_F(MonitorCycleTest, FiveVoltAtItsMinimumCountsButRaisesOnlyBelow) {
    state.ChipCode = 0xC1;  // a chip with a 5 V sensor
    settings.VoltageMonitorEnable = true;
    settings.V5AlarmEnable = true;
    settings.LocaleDecimal = ",";
    settings.V5Min = "4,5";
    runWith({4.5f, 4.5f, 4.5f, 4.5f}, [&](float v) { now.v5 = F::of(v); });
    EXPECT_TRUE(popupTexts.empty());
    EXPECT_EQ(alarms.DebounceCount[itemIndex(Item::V5)], 4);
    EXPECT_EQ(form.V5_Lbl->caption(), "4.50");
    runWith({4.4f}, [&](float v) { now.v5 = F::of(v); });
    EXPECT_EQ(popupTexts, (std::vector<std::string>{"msg 73"}));
    EXPECT_EQ(form.V5_Lbl->font().color, colors::Blue);
}

// With no monitor on, a cycle takes no sample and leaves the status line alone, even though an
// alarm is enabled. The log timer is switched off beforehand so that finding it on again proves
// the housekeeping ran.
TEST_F(MonitorCycleTest, AllMonitorsOffOnlyKeepsTheLog) {
    settings.CpuAlarmEnable = true;
    settings.LogEnable = true;
    form.LogTimer->setEnabled(false);
    form.Message_Lbl->setCaption("before");
    for (int n = 0; n < 5; ++n) cycle.run();
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(form.Message_Lbl->caption(), "before");
    EXPECT_TRUE(form.LogTimer->enabled());  // housekeeping still ran
}

// Switching an alarm off stops its popups but not its latch handling. The 77 releases the latch
// while the alarm is off; otherwise the last three readings of 81 would stay silent after it is
// switched on again.
TEST_F(MonitorCycleTest, AlarmsOffShowReadingsAndStillReleaseLatches) {
    cpuOnly();
    settings.CpuMax = 80;
    firingCycles({81, 81, 81});
    ASSERT_EQ(popupTexts.size(), 1u);
    settings.CpuAlarmEnable = false;
    firingCycles({99, 99, 99, 77});
    EXPECT_EQ(popupTexts.size(), 1u);
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "77");
    EXPECT_FALSE(alarms.HighLatch[itemIndex(Item::Cpu)]);
    settings.CpuAlarmEnable = true;
    firingCycles({81, 81, 81});
    EXPECT_EQ(popupTexts.size(), 2u);
}

// Popup and main window act once per item, in the order CPU then system, so the shared PopupText
// and font size end up with the later message: 10 + 58 % 7 = 12. The mail goes out once, after
// both items have set their bits in the word it carries.
TEST_F(MonitorCycleTest, TwoItemsInOneCycleFireTwiceButMailOnce) {
    cpuOnly();
    settings.SysAlarmEnable = true;
    settings.EmailAlarm = true;
    settings.LogEnable = true;
    settings.PopupWindowAlarm = true;
    now.sys = Deg::of(95);
    firingCycles({95, 95, 95});
    EXPECT_EQ(popupTexts, (std::vector<std::string>{"msg 55", "msg 58"}));
    EXPECT_EQ(settings.PopupText, "msg 58");
    EXPECT_EQ(alarms.PopupFontSize, 10 + 58 % 7);
    EXPECT_EQ(mainWindowShown, 2);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0], (1u << alarm_bit::CpuHigh) | (1u << alarm_bit::SysHigh));
    const std::string text = test_support::readFile(log.LogFileName());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);  // heading and two lines
}

// With the mail channel off an alarm must not even leave a mail request behind.
TEST_F(MonitorCycleTest, MailOnlyWithTheMailChannelOn) {
    cpuOnly();
    firingCycles({95, 95, 95});
    EXPECT_TRUE(mails.empty());
    EXPECT_FALSE(alarms.MailRequested);
}

TEST_F(MonitorCycleTest, DisplayFollowsTheChipCode) {
    settings.TemperatureMonitorEnable = settings.FanMonitorEnable = true;
    settings.VoltageMonitorEnable = true;
    // The values are positional: local, CPU and system temperature, the two fans, then 3.3 V, 12
    // V, VCore and 5 V. The 255 for the system temperature is above 140 and so appears as "Err".
    now = {Deg::of(33), Deg::of(44),  Deg::of(255), U::of(3000), U::of(2000),
           F::of(3.3f), F::of(12.0f), F::of(1.25f), F::of(5.0f)};
    struct Case {
        int chip;
        const char *local, *fan1, *fan2, *v5;
    };
    const Case cases[] = {
        {0x50, "33", "3000", "2000", "--"}, {0x5C, "33", "3000", "2000", "--"},
        {0xC1, "33", "--", "--", "5.00"},   {0x97, "--", "3000", "--", "5.00"},
        {0x98, "--", "--", "--", "5.00"},
    };
    // The cases share one form without a reset, so a dash has to be written over an older number:
    // moving from 0x5C to 0xC1 must turn "3000" into "--".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        state.ChipCode = c.chip;
        cycle.run();
        EXPECT_EQ(chipsAsked.back(), c.chip);
        EXPECT_EQ(form.LocalTemperture_Lbl->caption(), c.local);
        EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "44");
        EXPECT_EQ(form.CPUTemperture_Lbl->font().color, colors::Green);
        EXPECT_EQ(form.SYSTemperture_Lbl->caption(), "Err");
        EXPECT_EQ(form.FAN1RPM_Lbl->caption(), c.fan1);
        EXPECT_EQ(form.FAN2RPM_Lbl->caption(), c.fan2);
        EXPECT_EQ(form.V3_Lbl->caption(), "3.30");
        EXPECT_EQ(form.V12_Lbl->caption(), "12.00");
        EXPECT_EQ(form.VCore_Lbl->caption(), "1.25");
        EXPECT_EQ(form.V5_Lbl->caption(), c.v5);
    }
    // Another chip code leaves the fan labels as they are.
    form.FAN1RPM_Lbl->setCaption("kept");
    state.ChipCode = 0x11;
    cycle.run();
    EXPECT_EQ(form.FAN1RPM_Lbl->caption(), "kept");
}

TEST_F(MonitorCycleTest, FailedReadsShowErrForTemperaturesAndKeepOtherValues) {
    settings.TemperatureMonitorEnable = settings.FanMonitorEnable = true;
    settings.VoltageMonitorEnable = true;
    now.cpu = Deg::of(50);
    now.fan1 = U::of(2500);
    now.v12 = F::of(12.1f);
    cycle.run();
    // The first cycle put real values on the labels, so the second can tell a failed read from a
    // missing source. A failed temperature replaces its number with "Err", while fan and voltage
    // labels keep the last good value.
    now.cpu = Deg::failed();
    now.fan1 = U::failed();
    now.v12 = F::failed();
    cycle.run();
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "Err");
    EXPECT_EQ(form.FAN1RPM_Lbl->caption(), "2500");
    EXPECT_EQ(form.V12_Lbl->caption(), "12.10");
    EXPECT_EQ(form.SYSTemperture_Lbl->caption(), "--");  // no source
}

TEST_F(MonitorCycleTest, LocalItemIsEvaluatedOnlyOnThe5CChip) {
    settings.TemperatureMonitorEnable = true;
    settings.LocalAlarmEnable = true;
    // Each chip starts without latches, so one chip's alarm cannot hide the
    // next one's; 0x50 and 0xC1 show the reading but raise nothing for it.
    struct Case {
        int chip;
        bool fired;
    };
    for (const auto [chip, fired] : {Case{0x50, false}, Case{0x5C, true}, Case{0xC1, false}}) {
        SCOPED_TRACE(chip);
        alarms = {};
        popupTexts.clear();
        state.ChipCode = chip;
        runWith({99u, 99u, 99u}, [&](std::uint32_t v) { now.local = Deg::of(v); });
        EXPECT_EQ(form.LocalTemperture_Lbl->caption(), "99");
        EXPECT_EQ(popupTexts,
                  fired ? std::vector<std::string>{"msg 52"} : std::vector<std::string>{});
    }
}

// The nested call must return before it samples: three outer cycles give three samples and one
// mail. A nested cycle that went ahead would read the sensors again in the middle of the outer
// one.
TEST_F(MonitorCycleTest, TickDuringMailDeliveryIsDropped) {
    cpuOnly();
    settings.EmailAlarm = true;
    cycle.hooks.sendMail = [this](std::uint32_t) {
        // Mail delivery keeps the loop running; the monitor timer ticks meanwhile.
        EXPECT_TRUE(cycle.running());
        cycle.run();
        // The entry only counts deliveries; its value has no meaning here.
        mails.push_back(0);
    };
    firingCycles({95, 95, 95});
    EXPECT_EQ(mails.size(), 1u);
    EXPECT_EQ(samples, 3);
    EXPECT_FALSE(cycle.running());
}

TEST_F(MonitorCycleTest, VoltageLimitThatIsNoNumberEndsWithCode1) {
    settings.VoltageMonitorEnable = true;
    settings.V33AlarmEnable = true;
    now.v33 = F::of(3.3f);
    // Only finite numbers are limits.
    for (const char* limit : {"3.x", "nan", "inf", "-INF", "+", "++4", "+-4", ""}) {
        SCOPED_TRACE(limit);
        settings.V33Max = limit;
        // Each limit must produce exactly one message box of its own.
        p.ui.boxes.clear();
        try {
            cycle.run();
            ADD_FAILURE() << "no end";
        } catch (const StartupAbort& end) {
            EXPECT_EQ(end.exitCode, 1);
        }
        ASSERT_EQ(p.ui.boxes.size(), 1u);
        EXPECT_EQ(p.ui.boxes[0].text, "msg 9");
        // The running mark has to be cleared while the exception leaves the cycle. If it stayed
        // set, the run for the next limit would be dropped as re-entry and end in the failure
        // above.
        EXPECT_FALSE(cycle.running());
    }
}

// A leading blank and one plus sign are part of a valid limit. 12.1 lies between 11 and 13 and
// stays quiet, 13.2 fires at its third sample, and the empty box list shows that neither text was
// refused.
TEST_F(MonitorCycleTest, VoltageLimitMayCarryAPlusSign) {
    settings.VoltageMonitorEnable = true;
    settings.V12AlarmEnable = true;
    settings.V12Max = " +13";
    settings.V12Min = "+11";
    std::vector<std::string> fired;
    cycle.hooks.showPopup = [&] { fired.push_back(settings.PopupText); };
    runWith({12.1f, 12.1f, 12.1f}, [&](float v) { now.v12 = F::of(v); });
    EXPECT_TRUE(fired.empty());
    runWith({13.2f, 13.2f, 13.2f}, [&](float v) { now.v12 = F::of(v); });
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_TRUE(p.ui.boxes.empty());
}

}  // namespace
}  // namespace qmv::monitor
