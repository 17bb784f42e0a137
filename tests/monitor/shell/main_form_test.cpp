// Start-up and the main window's life: Windows versions and bitness, the
// creation handler, and the three ways the window closes.
#include <gtest/gtest.h>

#include "tests/monitor/shell/MainWindowRig.h"

namespace qmv::monitor {
namespace {

using platform::WindowMessage;
namespace wm = platform::wm;

// Combines the test framework's fixture with the main window's surroundings from the rig. The
// tests write the settings file and replace start-up steps first and then call start(), so that
// creation already runs with them. Tests that only look at the constructor build a TMainForm
// themselves and leave start() out.
class MainFormTest : public ::testing::Test, protected test_support::MainWindowRig {
  protected:
    TMainForm& start() {
        createMainForm();
        // The application has to know its main window before the tests close it and look at
        // terminated().
        p.app.mainForm = form;
        return *form;
    }
};

TEST_F(MainFormTest, WindowsVersionSetsGenerationOrEndsWithMessage3) {
    struct Case {
        uint32_t platformId, major, minor;
        int generation;  // 0: start-up ends
    };
    const Case cases[] = {
        {platform::os::PlatformWin32Nt, 5, 0, 52},      {platform::os::PlatformWin32Nt, 5, 1, 52},
        {platform::os::PlatformWin32Nt, 5, 2, 52},      {platform::os::PlatformWin32Nt, 6, 0, 60},
        {platform::os::PlatformWin32Nt, 6, 1, 61},      {platform::os::PlatformWin32Nt, 6, 2, 0},
        {platform::os::PlatformWin32Nt, 4, 0, 0},       {platform::os::PlatformWin32Nt, 5, 3, 0},
        {platform::os::PlatformWin32Windows, 4, 10, 0},
    };
    // The version is checked while the form is constructed, so each case only builds a form under
    // an owner of its own and does not run FormCreate. Versions 5.0 to 5.2 share generation 52,
    // while 6.0 and 6.1 have their own.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platformId << " " << c.major << "." << c.minor);
        os.versionInfo = {c.platformId, c.major, c.minor, 1, ""};
        // Without the reset, a generation set by an earlier case could satisfy the check of a
        // later one.
        state = {};
        p.ui.boxes.clear();
        bool hardwareTouched = false;
        // The assignment also yields true, so the replaced step records that it was reached and
        // reports success at once.
        steps.bindPortIo = [&](StartupServices&, ProcessState&) { return hardwareTouched = true; };
        platform::Form owner(nullptr, "A", "TApplication");
        if (c.generation != 0) {
            owner.make<TMainForm>(services, state, settings, tables, steps);
            EXPECT_EQ(state.OsGeneration, c.generation);
            EXPECT_TRUE(hardwareTouched);
            EXPECT_TRUE(p.ui.boxes.empty());
        } else {
            // A refused version has to stop start-up before the step that binds the hardware
            // ports, and the user sees exactly one box.
            EXPECT_THROW(owner.make<TMainForm>(services, state, settings, tables, steps),
                         StartupAbort);
            EXPECT_FALSE(hardwareTouched);
            ASSERT_EQ(p.ui.boxes.size(), 1u);
            EXPECT_EQ(p.ui.boxes[0].text, tables.message(3));
            EXPECT_EQ(p.ui.boxes[0].caption, tables.title(1));
            // If the message table were not loaded, the text comparison above could pass with two
            // empty strings.
            EXPECT_FALSE(tables.message(3).empty());
        }
    }
}

TEST_F(MainFormTest, BitnessFollowsArchitectureOnlyFromVersion6) {
    struct Case {
        uint32_t major, minor;
        uint16_t architecture;
        bool native;
        uint8_t bitness;
    };
    // The bitness is the plain number, 0x40 for 64 and 0x20 for 32. Only AMD64, seen through the
    // native query on version 6 or later, gives 64. The other rows each break one of these
    // conditions and fall back to 32.
    const Case cases[] = {
        {6, 1, platform::os::ArchitectureAmd64, true, 0x40},
        {6, 1, platform::os::ArchitectureIntel, true, 0x20},
        {6, 0, platform::os::ArchitectureAmd64, true, 0x40},
        {5, 1, platform::os::ArchitectureAmd64, true, 0x20},   // XP: always 32-bit
        {6, 1, platform::os::ArchitectureAmd64, false, 0x20},  // no native query: x86 seen
        {6, 1, platform::os::ArchitectureIa64, true, 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " arch " << c.architecture);
        os.versionInfo = {platform::os::PlatformWin32Nt, c.major, c.minor, 1, ""};
        os.info.processorArchitecture = c.architecture;
        os.native = c.native;
        state = {};
        platform::Form owner(nullptr, "A", "TApplication");
        owner.make<TMainForm>(services, state, settings, tables, steps);
        EXPECT_EQ(state.OsBitness, c.bitness);
    }
}

TEST_F(MainFormTest, CreationSetsCaptionTimersGridsAndTray) {
    // One enabled monitor is enough for the monitor timer to run. Detect Time is in milliseconds
    // and becomes the interval as it stands, while Record Time is in minutes, so 5 becomes 300000
    // ms.
    writeSettings("[Monitor]\nDetect Time=2000\nFan Monitor Enable=1\n[Log]\nRecord Time=5\n");
    auto& f = start();
    EXPECT_EQ(f.caption(), tables.message(1) + " V2.1.0.7");
    EXPECT_TRUE(f.MonitorTimer->enabled());
    EXPECT_EQ(f.MonitorTimer->interval(), 2000u);
    EXPECT_EQ(f.LogTimer->interval(), 5u * 60000u);
    EXPECT_EQ(f.StringGrid1->cell(1, 0), tables.message(119) + " #0");
    EXPECT_EQ(f.StringGrid1->cell(1, 1), "");  // RAID monitoring off
    EXPECT_EQ(f.StringGrid1->colWidth(2), 100);
    EXPECT_TRUE(f.tray().state().present);
    EXPECT_FALSE(f.visible());  // hidden at start
    EXPECT_EQ(state.ChipCode, 0x50);
}

TEST_F(MainFormTest, AllMonitorsOffLeavesTheMonitorTimerStopped) {
    int cycles = 0;
    // Replaces the sensor reading with a counter, so that a cycle would show even if it printed
    // nothing.
    steps.readSensors = [&](int, SensorGroup) {
        ++cycles;
        return SensorReadings{};
    };
    auto& f = start();
    EXPECT_FALSE(f.MonitorTimer->enabled());
    // A minute passes in the application, time enough for many cycles if the timer were running.
    p.app.runFor(60000);
    EXPECT_EQ(cycles, 0);
}

TEST_F(MainFormTest, MonitorCyclePrintsOneLinePerCycle) {
    writeSettings("[Monitor]\nTemperature Monitor Enable=1\n");
    int cycles = 0;
    steps.readSensors = [&](int, SensorGroup) {
        ++cycles;
        SensorReadings r;
        // Zero is a valid reading here and is printed as 0, which gives the searched text "CPU 0 |
        // SYS 0".
        r.cpu = r.sys = Reading<int32_t>::of(0);
        return r;
    };
    start();
    p.app.runFor(15000);
    // Ten cycles in 15000 ms means one every 1500 ms. The settings written above name no Detect
    // Time, so this is the default interval.
    EXPECT_EQ(cycles, 10);
    const std::string out = p.output.str();
    size_t lines = 0;
    // Each search starts one character after the last hit, so an occurrence is counted once and
    // the loop ends at npos.
    for (size_t at = out.find("CPU 0 | SYS 0"); at != std::string::npos;
         at = out.find("CPU 0 | SYS 0", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 10u);
}

TEST_F(MainFormTest, CloseBoxHidesToTheTray) {
    auto& f = start();
    // The window starts hidden, so it is shown first; otherwise the check that closing hides it
    // would prove nothing.
    f.show();
    // close() returns false because the window was not really closed: it only disappears while the
    // tray icon and the program stay.
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.visible());
    EXPECT_TRUE(f.tray().state().present);
    EXPECT_FALSE(p.app.terminated());
    EXPECT_TRUE(p.ui.boxes.empty());
}

TEST_F(MainFormTest, ExitAsksAndOnlyYesEnds) {
    auto& f = start();
    // With the answer No nothing may have changed afterwards, neither the exit flag nor the
    // running application.
    p.ui.answer = [](const auto&) { return platform::mb::IdNo; };
    f.ExitMenuClick();
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, tables.message(10));
    EXPECT_EQ(p.ui.boxes[0].caption, tables.message(11));
    EXPECT_FALSE(state.ExitRequested);
    EXPECT_FALSE(p.app.terminated());

    p.ui.answer = nullptr;  // the headless default answers Yes
    f.ExitMenuClick();
    EXPECT_TRUE(p.app.terminated());
    EXPECT_FALSE(f.MonitorTimer->enabled());
}

TEST_F(MainFormTest, SessionEndClosesWithoutAsking) {
    // A monitor is switched on so that the timer runs, and finding it stopped after the query
    // means something.
    writeSettings("[Monitor]\nVoltage Monitor Enable=1\n");
    bool released = false;
    steps.releaseHardware = [&](ProcessState&) { released = true; };
    auto& f = start();
    WindowMessage query{wm::QueryEndSession, 0, 0, 0};
    f.WndProc(query);
    // The message starts with result 0, so the 1 comes from the window procedure. It tells Windows
    // that the session may end.
    EXPECT_EQ(query.result, 1);
    EXPECT_FALSE(f.MonitorTimer->enabled());
    // The 1 is the message parameter that says the session really ends. Only now does the program
    // terminate and release the hardware; the query before has only stopped the timer.
    WindowMessage ended{wm::EndSession, 1, 0, 0};
    f.WndProc(ended);
    EXPECT_TRUE(p.app.terminated());
    EXPECT_TRUE(released);
    EXPECT_TRUE(p.ui.boxes.empty());
}

TEST_F(MainFormTest, RegisteredMessagesPauseAndResumeMonitoring) {
    auto& f = start();  // all monitors off
    // The message numbers are taken from the form because registered window messages get their
    // number at run time. The enabling message starts the timer even though no monitor is switched
    // on in the settings.
    WindowMessage enable{f.enableMessage(), 0, 0, 0};
    f.WndProc(enable);
    EXPECT_TRUE(f.MonitorTimer->enabled());
    WindowMessage disable{f.disableMessage(), 0, 0, 0};
    f.WndProc(disable);
    EXPECT_FALSE(f.MonitorTimer->enabled());
}

TEST_F(MainFormTest, StartupStepFailureEndsTheProgram) {
    // A step reports failure by returning false, and start-up turns this into StartupAbort.
    steps.detectSensors = [](StartupServices&, ProcessState&) { return false; };
    EXPECT_THROW(start(), StartupAbort);
}

}  // namespace
}  // namespace qmv::monitor
