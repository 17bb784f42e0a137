// RAID monitoring in the running program, headless on the virtual clock:
// 45 minutes on the JMB39X scenario machine, and the default board without RAID.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHour = 3600 * 1000;
constexpr const char* kSecondStart = "already in this or other user process";
constexpr int kStartAttempts = 20;

std::vector<std::string> linesWith(const std::string& all, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

// Event lines whose text is exactly this, after the time and the controller.
size_t eventLines(const std::string& all, const std::string& text) {
    const std::regex stamp(R"(\d\d:\d\d:\d\d RAID controller 0: )");
    size_t found = 0;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" RAID controller ");
        if (at == 8 && std::regex_match(line.substr(0, at + 20), stamp) &&
            line.substr(at + 20) == text)
            ++found;
    }
    return found;
}

// The program and the files beside it in a folder of the test, the shipped
// settings with RAID monitoring switched on and the given language.
class RaidProgramTest : public ::testing::Test {
  protected:
    RaidProgramTest() { copyProgramFolder(program); }

    void settings(const std::string& language) {
        folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                     shippedSettingsWith({{"RAID Monitor Enable=0", "RAID Monitor Enable=1"},
                                          {"Language=English", "Language=" + language}}));
    }

    // The single-instance lock is machine-wide: a run of another checkout
    // may hold it for a moment, and then this run is made again.
    std::string run(const std::string& machine, int64_t stopAfter) {
        std::string output;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            ProgramRun run(
                (program / "QMV ORVESTA").string(),
                programEnvironment(folder.path(), {{"QMV_DEBUG", "1"},
                                                   {"QMV_STOP_AFTER", std::to_string(stopAfter)},
                                                   {"QMV_METRICS_FILE", metricsFile.string()},
                                                   {"QMV_MACHINE", std::string(QMV_SOURCE_DIR) +
                                                                       "/machines/" + machine}}));
            EXPECT_EQ(run.finish(), 0) << run.output().substr(0, 2000);
            output = run.output();
            if (output.find(kSecondStart) == std::string::npos) break;
        }
        return output;
    }

    std::string logText() {
        std::string all;
        for (const auto& entry : fs::directory_iterator(program)) {
            if (entry.path().extension() == ".csv") all += readFile(entry.path());
        }
        return all;
    }

    TempFolder folder;
    fs::path program = folder / "program";
    fs::path metricsFile = folder / "qmv.prom";
};

// Pulled at 1 min, back at 3 and rebuilt for ten minutes, an error on the
// left disk from 20 to 25, a stripe made at 30 and deleted at 40.
TEST_F(RaidProgramTest, ScenarioMachineInLinesLogAndDebugger) {
    settings("English");
    const std::string out = run("raid-events", kHour * 3 / 4);

    const auto cycles = linesWith(out, "| DISK0 ");
    ASSERT_GT(cycles.size(), 1500u) << out.substr(0, 500);
    EXPECT_NE(cycles.front().find("DISK0 Normal | DISK1 Normal | RAID status: Normal | "
                                  "System status normal"),
              std::string::npos)
        << cycles.front();
    const auto pulled =
        linesWith(out, "DISK1 Unplugged | RAID status: Degraded | RAID disk #1 unplugged");
    EXPECT_GT(pulled.size(), 60u);  // two minutes of cycles
    EXPECT_FALSE(
        linesWith(out, "DISK1 Rebuilding | RAID rebuilding: 50% | RAID disk #1 is rebuilding")
            .empty());
    // The error stays while the disk's error flags are set: five minutes.
    const auto error = linesWith(
        out,
        "DISK0 Error | DISK1 Normal | RAID status: Normal | RAID disk #0: wrong slot or error");
    EXPECT_GT(error.size(), 190u);
    EXPECT_LT(error.size(), 210u);
    EXPECT_NE(cycles.back().find("DISK0 Normal | DISK1 Normal | RAID status: Normal | "
                                 "System status normal"),
              std::string::npos)
        << cycles.back();

    // The debugger hears every handled event, tag and message; the output
    // has its line with the time and the controller.
    for (const char* text : {"RAID 0 (QMV MIRROR) Disk 1 is degrade", "Disk 1 is plug in",
                             "RAID 0 (QMV MIRROR) Disk 1 is rebuilding now",
                             "RAID 0 (QMV MIRROR) Disk 1 rebuilding done", "Disk 0 is error",
                             "Disk 2 joins RAID 1 (QMV STRIPE)", "Disk 3 joins RAID 1 (QMV STRIPE)",
                             "RAID 1 (QMV STRIPE) is deleted"}) {
        EXPECT_EQ(linesWith(out, std::string("Event -> ") + text).size(), 1u) << text;
        EXPECT_EQ(eventLines(out, text), 1u) << text;
    }
    EXPECT_EQ(linesWith(out, "RAIDSTATE_DEGRADE_UNPLUGGED").size(), 1u);

    // One log line per change of state besides the regular ones; the tray
    // does not blink for this controller.
    const std::string log = logText();
    EXPECT_EQ(linesWith(log, "RAID disk #1 unplugged").size(), 3u);  // alarm + 2 minutes
    EXPECT_GE(linesWith(log, "RAID disk #1 is rebuilding").size(), 10u);
    EXPECT_GE(linesWith(log, "RAID disk #0: wrong slot or error").size(), 5u);
    EXPECT_TRUE(linesWith(out, "[tray] blinking").empty());
}

// A mirror on ports 0 and 1 beside a healthy stripe on ports 2 and 3: the
// mirror's pulled disk shows, with the degraded summary, for as long as it
// lasts, in the lines, the log and the metrics.
TEST_F(RaidProgramTest, TwoVolumesMachineKeepsTheDegradedMirrorInView) {
    settings("English");
    const std::string out = run("raid-two-volumes", 4 * 60 * 1000);

    const auto cycles = linesWith(out, "| DISK0 ");
    ASSERT_GT(cycles.size(), 150u) << out.substr(0, 500);
    size_t first = 0;
    while (first < cycles.size() && cycles[first].find("DISK1 Unplugged") == std::string::npos)
        ++first;
    ASSERT_LT(first, cycles.size());
    EXPECT_GT(cycles.size() - first, 110u);  // three minutes
    for (size_t i = first; i < cycles.size(); ++i) {
        EXPECT_NE(cycles[i].find("DISK0 Normal | DISK1 Unplugged | RAID status: Degraded | "
                                 "RAID disk #1 unplugged"),
                  std::string::npos)
            << cycles[i];
    }
    EXPECT_EQ(eventLines(out, "RAID 0 (QMV MIRROR) Disk 1 is degrade"), 1u);

    const auto log = linesWith(logText(), "RAID disk #1 unplugged");
    EXPECT_GE(log.size(), 3u);  // the alarm and each minute after it
    const std::string metrics = readFile(metricsFile);
    EXPECT_NE(metrics.find("qmv_orvesta_raid_disk_state{disk=\"1\",state=\"unplugged\"} 1"),
              std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("qmv_orvesta_raid_disk_state_code{disk=\"1\"} 4"), std::string::npos);
    EXPECT_NE(metrics.find("qmv_orvesta_raid_disk_alarm{disk=\"1\"} 1"), std::string::npos);
}

// Single disks are no alarm: after the CPU ran hot from 2 to 4 min, the log
// is back to the normal message.
TEST_F(RaidProgramTest, SingleDisksMachineLogReturnsToNormalAfterAnAlarm) {
    settings("English");
    const std::string out = run("raid-single-disks", 8 * 60 * 1000);
    EXPECT_FALSE(linesWith(out, "DISK0 Single disk | DISK1 Single disk").empty());

    std::vector<std::string> log;
    std::istringstream in(logText());
    for (std::string line; std::getline(in, line);) log.push_back(line);
    ASSERT_GT(log.size(), 6u);
    EXPECT_FALSE(linesWith(logText(), "CPU temperature too high").empty());
    EXPECT_NE(log.back().find("System status normal"), std::string::npos) << log.back();
    EXPECT_TRUE(linesWith(logText(), "RAID disk").empty());
}

TEST_F(RaidProgramTest, DefaultBoardHidesTheRaidTabAndSaysWhyInBothLanguages) {
    for (const char* language : {"English", "Deutsch"}) {
        SCOPED_TRACE(language);
        settings(language);
        const std::string out = run("default", 10 * 1000);
        EXPECT_TRUE(linesWith(out, "| DISK0 ").empty());
        EXPECT_FALSE(linesWith(out, " | 3.3V ").empty());
    }
}

// The storage box machine with SDKEngine.dll beside the program: the drive
// pulled at 1 min is plugged in again at 3, rebuilt from 4 and verified from
// 14 min; the status indicator is told each disk's light.
TEST_F(RaidProgramTest, StorageBoxInLinesTrayAndStatusIndicator) {
    fs::copy_file(QMV_SDKENGINE, program / "SDKEngine.dll");
    settings("English");
    const std::string out = run("steelvine", 20 * 60 * 1000);

    const auto cycles = linesWith(out, "| DISK0 ");
    ASSERT_GT(cycles.size(), 700u) << out.substr(0, 500);
    auto seen = [&](const std::string& text) { return linesWith(out, text).size(); };
    EXPECT_GT(seen("DISK0 Normal | DISK1 Normal | System status normal"), 0u);
    EXPECT_GT(seen("DISK1 Unplugged | RAID disk #1 unplugged"), 60u);
    // Plugged in again is no alarm: the disk's own text, the normal message.
    EXPECT_GT(seen("DISK1 Plugged in again | System status normal"), 30u);
    EXPECT_EQ(seen("DISK1 Plugged in again | RAID disk"), 0u);
    EXPECT_GT(seen("DISK1 Rebuilding | RAID disk #1 is rebuilding"), 300u);
    EXPECT_GT(seen("DISK1 Verifying rebuild | RAID disk #1: verifying rebuild"), 60u);
    EXPECT_NE(cycles.back().find("DISK0 Normal | DISK1 Normal | System status normal"),
              std::string::npos);
    EXPECT_FALSE(linesWith(out, "[tray] blinking").empty());  // this backend blinks

    // Register 0 := 1 at start and in every cycle; the disks' lights follow.
    const std::string record = readFile(folder / "state/status-indicator.log");
    std::map<int, std::vector<int>> values;
    std::istringstream in(record);
    for (long ms; in >> ms;) {
        int reg = 0, value = 0;
        in >> reg >> value;
        auto& v = values[reg];
        if (v.empty() || v.back() != value) v.push_back(value);
    }
    EXPECT_EQ(values[0], std::vector<int>({1}));
    EXPECT_EQ(values[1], std::vector<int>({1}));
    EXPECT_EQ(values[2], std::vector<int>({1, 0, 3, 5, 1}));
}

}  // namespace
}  // namespace qmv::test
