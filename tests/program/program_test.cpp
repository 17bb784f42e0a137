// The monitor program as a user starts it: headless on the virtual clock,
// a second start, an unsupported system, a broken machine description and
// the end of the session by signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

const std::string kProgram = std::string(QMV_BIN_DIR) + "/QMV ORVESTA";
const std::string kMachines = std::string(QMV_SOURCE_DIR) + "/machines/";
const std::string kMessage3 =
    "This operating system version is not supported. QMV ORVESTA will close.";
const std::string kMessage4 =
    "No supported hardware monitor chip was found. QMV ORVESTA will close.";

// Cycle lines start with the time of day: "hh:mm:ss CPU ...".
size_t cycleLines(const std::string& out) {
    size_t count = 0;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        if (line.size() > 13 && line[2] == ':' && line[5] == ':' &&
            line.compare(8, 5, " CPU ") == 0) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

class ProgramTest : public ::testing::Test {
  protected:
    std::map<std::string, std::string> env(const std::map<std::string, std::string>& extra = {}) {
        return programEnvironment(folder.path(), extra);
    }
    void quietSettings() {
        // All monitors off: the program waits for events only.
        folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                     "[Monitor]\nTemperature Monitor Enable=0\nFan Monitor Enable=0\n"
                     "Voltage Monitor Enable=0\n");
    }
    TempFolder folder;
};

TEST_F(ProgramTest, HeadlessVirtualRunPrintsACycleLinePerPeriodAndEndsCleanly) {
    ProgramRun run(kProgram, env({{"QMV_STOP_AFTER", "600000"}}));
    EXPECT_EQ(run.finish(), 0);
    const std::string& out = run.output();
    EXPECT_EQ(cycleLines(out), 400u) << out.substr(0, 400);  // ten minutes at 1500 ms
    EXPECT_NE(out.find("[tray] icon"), std::string::npos);
    EXPECT_NE(out.find("[tray] removed"), std::string::npos);
}

TEST_F(ProgramTest, SecondStartShowsTheMessageAndLeavesTheFirstRunning) {
    quietSettings();
    ProgramRun first(kProgram, env());
    ASSERT_TRUE(first.waitFor("[tray] icon")) << first.output();
    ProgramRun second(kProgram, env());
    EXPECT_EQ(second.finish(), 3);  // a start that cannot monitor fails
    EXPECT_NE(second.output().find("QMV ORVESTA already in this or other user process!!"),
              std::string::npos)
        << second.output();
    first.signal(SIGTERM);  // the session ends: the first closes cleanly
    EXPECT_EQ(first.finish(), 0);
    EXPECT_NE(first.output().find("[tray] removed"), std::string::npos);
}

TEST_F(ProgramTest, HangUpEndsTheSessionCleanly) {
    // Closing the terminal that started the program: a session end, not a kill.
    quietSettings();
    ProgramRun monitor(kProgram, env());
    ASSERT_TRUE(monitor.waitFor("[tray] icon")) << monitor.output();
    monitor.signal(SIGHUP);
    EXPECT_EQ(monitor.finish(), 0);
    EXPECT_NE(monitor.output().find("[tray] removed"), std::string::npos) << monitor.output();
    // The message socket went with it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "run")) {
        EXPECT_NE(entry.path().extension(), ".sock") << entry.path();
    }
}

TEST_F(ProgramTest, PostedDisableMessageReachesTheRunningMonitor) {
    quietSettings();
    ProgramRun monitor(kProgram, env({{"QMV_DEBUG", "1"}}));
    ASSERT_TRUE(monitor.waitFor("window messages: listening"));
    const std::string post = std::string(QMV_BIN_DIR) + "/qmv-post";
    EXPECT_EQ(ProgramRun(post, env()).finish(), 2);  // no message name given
    // Names no monitor registers are refused, whatever their case.
    for (const char* name : {"NOT_A_MESSAGE", "krc_qmv_enable", "IconNotify"}) {
        ProgramRun refused(post, env(), {name});
        EXPECT_EQ(refused.finish(), 2) << name;
        EXPECT_NE(refused.output().find("is not a registered message"), std::string::npos);
    }
    EXPECT_EQ(ProgramRun(post, env(), {"KRC_QMV_ENABLE"}).finish(), 0);
    ASSERT_TRUE(monitor.waitFor("KRC_QMV_ENABLE"));
    // Enabled by message, the monitor now cycles although all monitors are off.
    ASSERT_TRUE(monitor.waitFor(" CPU 0 "));
    EXPECT_EQ(ProgramRun(post, env(), {"KRC_QMV_DISABLE"}).finish(), 0);
    ASSERT_TRUE(monitor.waitFor("KRC_QMV_DISABLE"));
    monitor.signal(SIGTERM);
    EXPECT_EQ(monitor.finish(), 0);
    // Another user's runtime folder reaches nobody.
    EXPECT_EQ(ProgramRun(post, env({{"XDG_RUNTIME_DIR", (folder / "other").string()}}),
                         {"KRC_QMV_DISABLE"})
                  .finish(),
              1);
}

TEST_F(ProgramTest, UnsupportedWindowsEndsWithMessage3) {
    ProgramRun run(kProgram, env({{"QMV_MACHINE", kMachines + "windows8"}}));
    EXPECT_EQ(run.finish(), 4);
    EXPECT_NE(run.output().find("[message box] QMV ORVESTA Warning: " + kMessage3),
              std::string::npos)
        << run.output();
    EXPECT_EQ(cycleLines(run.output()), 0u);
}

TEST_F(ProgramTest, CorruptEncryptedSettingEndsStartUpWithTheCipherError) {
    folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini", "[Email]\nSMTP=not-hex\n");
    ProgramRun run(kProgram, env({{"QMV_STOP_AFTER", "60000"}}));
    EXPECT_EQ(run.finish(), 1);
    EXPECT_NE(run.output().find("Error: not a Hex String"), std::string::npos) << run.output();
    EXPECT_EQ(cycleLines(run.output()), 0u);
}

TEST_F(ProgramTest, BadFontSizeIsShownAndTheMonitorGoesOn) {
    // A program folder of our own, with a language file that has a bad number.
    const auto bin = folder / "bin";
    std::filesystem::create_directories(bin / "Lang");
    std::filesystem::copy_file(kProgram, bin / "QMV ORVESTA");
    std::filesystem::copy_file(std::string(QMV_BIN_DIR) + "/inpout32.dll", bin / "inpout32.dll");
    folder.write("bin/Lang/English.ini",
                 "[Font Size]\nTempGBox=big\n[Message]\n1=QMV ORVESTA\n10=Exit?\n11=Exit\n");
    folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                 "[Monitor]\nTemperature Monitor Enable=1\n");
    ProgramRun run((bin / "QMV ORVESTA").string(), env({{"QMV_STOP_AFTER", "60000"}}));
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(run.output().find("'big' is not a valid integer value"), std::string::npos)
        << run.output();
    // The rest of the start-up went on: the monitor cycled for the whole minute.
    EXPECT_EQ(cycleLines(run.output()), 40u);
    EXPECT_NE(run.output().find("[tray] removed"), std::string::npos);
}

TEST_F(ProgramTest, EachSensorPathShowsTheReadingsItsChipHas) {
    struct Case {
        const char* machine;
        const char* shown;  // a piece of the first cycle line
    };
    const Case cases[] = {
        {"default", "| 5V -- |"},                // banked SMBus chip: no 5 V source
        {"isa-board", "| FAN1 -- | FAN2 -- |"},  // ISA monitor: no fans
        {"driver-5c", "| 5V -- |"},              // through the bus driver
        {"driver-98", "| FAN1 -- | FAN2 -- | 3.3V "},
        {"driver-97", "| FAN2 -- | 3.3V "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        ProgramRun run(kProgram,
                       env({{"QMV_MACHINE", kMachines + c.machine}, {"QMV_STOP_AFTER", "3000"}}));
        EXPECT_EQ(run.finish(), 0);
        EXPECT_GE(cycleLines(run.output()), 1u) << run.output();
        EXPECT_NE(run.output().find(c.shown), std::string::npos) << run.output();
        EXPECT_EQ(run.output().find("Err"), std::string::npos) << run.output();
    }
}

TEST_F(ProgramTest, NoSensorChipThroughTheDriverEndsWithMessage4) {
    ProgramRun run(kProgram, env({{"QMV_MACHINE", kMachines + "no-sensor-chip"}}));
    EXPECT_EQ(run.finish(), 4);
    EXPECT_EQ(cycleLines(run.output()), 0u);
    // Captioned with title 1, as every start-up failure.
    EXPECT_NE(run.output().find("[message box] QMV ORVESTA Warning: " + kMessage4),
              std::string::npos)
        << run.output();
}

TEST_F(ProgramTest, BrokenMachineDescriptionIsNamedAndRefused) {
    folder.write("bad.conf", "[os]\nversion = seven\n");
    ProgramRun run(kProgram, env({{"QMV_MACHINE", (folder / "bad.conf").string()}}));
    EXPECT_EQ(run.finish(), 2);
    EXPECT_NE(run.output().find("bad.conf:2: [os] version: 'seven' is not MAJOR.MINOR"),
              std::string::npos)
        << run.output();
}

}  // namespace
}  // namespace qmv::test
