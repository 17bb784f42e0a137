// The running main window: alarms reaching the popup, the tray icon's
// blinking and how it stops, the tray callback, the menus, transparency and
// the window procedure's pause, resume and minimise.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/monitor/shell/MainWindowRig.h"

namespace qmv::monitor {
namespace {

using platform::WindowMessage;
namespace wm = platform::wm;

// Each test calls start() once with its own ini text, then drives the window by messages, menu
// clicks and runFor(), and checks form state, timers and printed lines. Nothing here waits on real
// time: the tests step the application forward by the milliseconds they name.
class TrayAndMessagesTest : public ::testing::Test, protected test_support::MainWindowRig {
  protected:
    TrayAndMessagesTest() {
        // Stands in for the sensor read. It ignores its arguments, counts the call and returns the
        // current value of readings, so a test changes what the next cycle sees by assigning to
        // that field.
        steps.readSensors = [this](int, SensorGroup) {
            ++samples;
            return readings;
        };
        readings.cpu = Reading<int32_t>::of(45);
        readings.sys = Reading<int32_t>::of(35);
    }

    // The order matters: the settings are written before the main form is created, and the popup
    // is built after it because it takes form->alarms(). Call this before send() or
    // raiseCpuAlarm(), since form, setForm and popup are wired up here.
    TMainForm& start(const std::string& ini) {
        writeSettings(ini);
        createMainForm();
        p.app.mainForm = form;
        setForm = &root.make<platform::Form>("KRSetForm", "TKRSetForm");
        form->KRSetForm = setForm;
        popup = &root.make<TMessageForm>(settings, form->alarms(), tables);
        popup->FormCreate();
        form->MessageForm = popup;
        return *form;
    }

    // An alarm after three hot cycles.
    void raiseCpuAlarm() {
        // 99 lies above the CPU Max=80 of kCpuAlarmIni, while the 45 set in the constructor lies
        // below it. The run of 4500 ms covers three cycles of 1500 ms.
        readings.cpu = Reading<int32_t>::of(99);
        p.app.runFor(3 * 1500);
    }

    // The headless output's lines that start with prefix.
    std::vector<std::string> printed(const std::string& prefix) const {
        std::vector<std::string> found;
        std::istringstream lines(p.output.str());
        for (std::string line; std::getline(lines, line);) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test that does not search the rest.
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }

    // Calls the window procedure directly, so the handler has finished when this returns and no
    // run of the application is needed before checking the result.
    void send(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
        WindowMessage m{msg, wParam, lParam, 0};
        form->WndProc(m);
    }

    // The text ends inside the [Alarm] section on purpose to the reader's benefit: a key appended
    // to it, such as "Popup Window Alarm=1", still belongs to [Alarm].
    static constexpr const char* kCpuAlarmIni =
        "[Monitor]\nTemperature Monitor Enable=1\n[Alarm]\nCPU Max=80\n"
        "CPU Temperature Alarm Enable=1\nPopup Message Alarm=1\n";

    SensorReadings readings;
    // Number of sensor reads since the fixture was built, used to show whether monitoring cycles
    // really ran.
    int samples = 0;
    platform::Form* setForm = nullptr;
    TMessageForm* popup = nullptr;
};

TEST_F(TrayAndMessagesTest, AlarmShowsThePopupAndBlinksTheTrayUntilDoubleClick) {
    auto& f = start(kCpuAlarmIni);
    raiseCpuAlarm();
    EXPECT_TRUE(popup->visible());
    EXPECT_EQ(settings.PopupText, tables.message(55));
    p.app.runFor(700);
    EXPECT_EQ(popup->ShowMessage_lbl->caption(), tables.message(55));
    EXPECT_EQ(popup->ShowMessage_lbl->font().size, std::stoi(tables.messageSize(55)));

    // The icon alternates dark and lit every 700 ms.
    std::vector<bool> phases;
    // Each step is one blink period long, so every sample falls in the opposite phase to the one
    // before. The checks below compare samples with each other, so it does not matter which phase
    // comes first.
    for (int n = 0; n < 4; ++n) {
        p.app.runFor(700);
        phases.push_back(f.tray().state().iconShown);
    }
    EXPECT_NE(phases[0], phases[1]);
    EXPECT_EQ(phases[0], phases[2]);
    EXPECT_NE(phases[2], phases[3]);

    // Without a screen the blinking is printed at its start only.
    EXPECT_EQ(printed("[tray] "), (std::vector<std::string>{"[tray] icon", "[tray] blinking"}));
    // The expected line is built from the popup's real position, so the test does not depend on
    // where the popup is placed.
    const platform::Rect at = popup->bounds();
    EXPECT_EQ(printed("[popup] "),
              std::vector<std::string>{"[popup] shown at " + std::to_string(at.left) + "," +
                                       std::to_string(at.top) + ", font size " +
                                       std::to_string(std::stoi(tables.messageSize(55))) + ": " +
                                       tables.message(55)});

    // The tray icon reports through the form's own message number, with the mouse message carried
    // in lParam.
    send(f.iconNotifyMessage(), 0, wm::LButtonDblClk);
    EXPECT_TRUE(f.visible());
    EXPECT_FALSE(f.BlinkTimer->enabled());
    EXPECT_TRUE(f.tray().state().iconShown);
    EXPECT_EQ(printed("[tray] ").back(), "[tray] blinking stopped");
    // The three lines are icon, blinking and blinking stopped; the phases in between added none.
    EXPECT_EQ(printed("[tray] ").size(), 3u);
    EXPECT_TRUE(printed("[main window] ").empty()) << "the window alarm is off";
}

TEST_F(TrayAndMessagesTest, PopupWindowChannelShowsTheWindowButKeepsBlinking) {
    auto& f = start(std::string(kCpuAlarmIni) + "Popup Window Alarm=1\n");
    raiseCpuAlarm();
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(f.BlinkTimer->enabled());
    EXPECT_EQ(printed("[main window] "),
              std::vector<std::string>{"[main window] shown by the window alarm"});
    // "&Monitor" acknowledges the alarm as the double click does.
    f.MonitorPopup->click();
    EXPECT_FALSE(f.BlinkTimer->enabled());
    EXPECT_TRUE(f.tray().state().iconShown);
}

TEST_F(TrayAndMessagesTest, RaidStepHidingThePopupEndsTheBlinking) {
    auto& f = start(kCpuAlarmIni);
    raiseCpuAlarm();
    p.app.runFor(700);
    // This only starts the fade. The popup counts as hidden, and the blinking ends, once
    // Fade::kDurationMs has passed.
    f.cycle().hidePopup();
    EXPECT_TRUE(printed("[popup] hidden").empty()) << "still fading out";
    p.app.runFor(Fade::kDurationMs);
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(printed("[popup] hidden").size(), 1u);
    EXPECT_FALSE(f.BlinkTimer->enabled());
    EXPECT_TRUE(f.tray().state().iconShown);
    // Unlike the double click, this way of ending the blinking leaves the main window hidden.
    EXPECT_FALSE(f.visible());
}

TEST_F(TrayAndMessagesTest, DoubleClickAppliesTransparencyAsOpacity) {
    auto& f = start("[Form]\nTransparent=90\n");
    EXPECT_EQ(f.effectiveAlpha(), 255);
    send(f.iconNotifyMessage(), 0, wm::LButtonDblClk);
    EXPECT_TRUE(f.layered());
    // Transparent is a percentage: 90 leaves 10 % of 255, which is 25.5 and is cut to 25. Before
    // the double click the window was still at 255.
    EXPECT_EQ(f.effectiveAlpha(), 25);
    // Other mouse messages do nothing.
    f.hide();
    send(f.iconNotifyMessage(), 0, 0x0201);
    EXPECT_FALSE(f.visible());
}

TEST_F(TrayAndMessagesTest, MinimiseHidesToTheTray) {
    auto& f = start("");
    f.show();
    send(wm::SysCommand, wm::ScMinimize);
    EXPECT_FALSE(f.visible());
    EXPECT_TRUE(f.tray().state().present);
    f.show();
    f.MinMenu->click();
    EXPECT_FALSE(f.visible());
}

// Readings of the simulated board are marked where a user looks first: the
// first printed line, the window's caption and the tray tip, blinking too.
TEST_F(TrayAndMessagesTest, SimulatedReadingsAreMarkedInLineCaptionAndTrayTip) {
    // Must be set before start(), because the marked first line and caption are checked straight
    // after it.
    steps.simulatedReadings = true;
    auto& f = start(kCpuAlarmIni);
    const std::string mark = tables.message(170);
    ASSERT_FALSE(mark.empty());
    const std::string out = p.output.str();
    EXPECT_EQ(out.substr(0, out.find('\n')), tables.message(171));
    const std::string caption = f.caption();
    ASSERT_GT(caption.size(), mark.size() + 1);
    EXPECT_EQ(caption.rfind(mark + " ", 0), 0u) << caption;
    // The search begins at index 1 to step over the mark at the front, so any hit would be a
    // second one.
    EXPECT_EQ(caption.find(mark, 1), std::string::npos) << "marked once: " << caption;
    EXPECT_EQ(f.tray().state().tip, tables.message(1) + " " + mark);
    raiseCpuAlarm();
    // Two blink periods of 700 ms, so the tip is checked after the icon has gone through both
    // phases.
    p.app.runFor(1400);
    EXPECT_TRUE(f.BlinkTimer->enabled());
    EXPECT_EQ(f.tray().state().tip, tables.message(1) + " " + mark);
    send(f.iconNotifyMessage(), 0, wm::LButtonDblClk);
    EXPECT_EQ(f.tray().state().tip, tables.message(1) + " " + mark);
}

TEST_F(TrayAndMessagesTest, TrayMenuWhileSettingsDialogIsOpen) {
    auto& f = start("[Monitor]\nFan Monitor Enable=1\n");
    int setupRuns = 0;
    bool exitAsked = false;
    // Posted before the click because SetupMenu->click() runs the dialog's modal loop and returns
    // only when the dialog closes. The lambda runs inside that loop.
    p.app.post([&] {
        // Inside the dialog's modal loop: the tray menu is still reachable.
        send(f.iconNotifyMessage(), 0, wm::RButtonUp);
        EXPECT_EQ(p.ui.openMenu, f.PopupMenu);
        f.SetupPopup->click();  // the dialog is open already: nothing
        ++setupRuns;
        f.ExitPopup->click();
        exitAsked = !p.ui.boxes.empty();
    });
    f.SetupMenu->click();
    // Counts runs of the posted lambda, which proves that the checks inside it were reached.
    EXPECT_EQ(setupRuns, 1);
    EXPECT_TRUE(exitAsked);
    EXPECT_FALSE(setForm->visible());
    EXPECT_TRUE(p.app.terminated());
    // The Setup handler came back to a closed window and left its timers alone.
    EXPECT_FALSE(f.MonitorTimer->enabled());
}

TEST_F(TrayAndMessagesTest, SetupRestartsMonitoringWithTheNewSettings) {
    auto& f = start("[Monitor]\nFan Monitor Enable=1\n[Form]\nTransparent=50\n");
    p.app.post([&] {
        EXPECT_FALSE(f.MonitorTimer->enabled());
        settings.DetectTime = 3000;
        settings.RecordTime = 2;
        // Hiding the dialog ends its modal loop, which lets the click below return and apply the
        // changed settings.
        setForm->hide();
    });
    f.SetupMenu->click();
    EXPECT_TRUE(f.MonitorTimer->enabled());
    EXPECT_EQ(f.MonitorTimer->interval(), 3000u);
    // RecordTime is in minutes and the timer in milliseconds, so 2 becomes 120000. DetectTime is
    // already in milliseconds and is used as it is.
    EXPECT_EQ(f.LogTimer->interval(), 2u * 60000u);
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(f.effectiveAlpha(), 127);
}

TEST_F(TrayAndMessagesTest, EnableWithAllMonitorsOffRunsOnlyHousekeeping) {
    auto& f = start("[Log]\nEnable=1\n");
    // Switched off by hand so that the final check can pass only if the enable message starts it
    // again.
    f.LogTimer->setEnabled(false);
    send(f.enableMessage());
    // Long enough for ten cycles of 1500 ms, so a monitoring timer left running would show up in
    // samples.
    p.app.runFor(15000);
    EXPECT_EQ(samples, 0);
    EXPECT_TRUE(f.LogTimer->enabled());
}

TEST_F(TrayAndMessagesTest, ResumeRestartsMonitoringAfterOneSecondEvenAfterDisable) {
    auto& f = start("[Monitor]\nTemperature Monitor Enable=1\n");
    send(f.disableMessage());
    send(wm::PowerBroadcast, wm::PbtApmSuspend);
    EXPECT_FALSE(f.MonitorTimer->enabled());
    EXPECT_FALSE(f.LogTimer->enabled());
    const int64_t before = p.clock.monotonicMs();
    send(wm::PowerBroadcast, wm::PbtApmResumeSuspend);
    // The simulated clock moves exactly 1000 ms within the send() call, so the handler itself does
    // the waiting before it restarts the timer.
    EXPECT_EQ(p.clock.monotonicMs() - before, 1000);
    EXPECT_TRUE(f.MonitorTimer->enabled());
    // Taken after the resume, so that the check counts only the one cycle that falls in the next
    // 1500 ms.
    const int sampled = samples;
    p.app.runFor(1500);
    EXPECT_EQ(samples, sampled + 1);
}

}  // namespace
}  // namespace qmv::monitor
