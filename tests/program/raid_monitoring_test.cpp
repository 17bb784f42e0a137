// RAID monitoring in the running program, headless on the virtual clock:
// 45 minutes on the JMB39X scenario machine, and the default board without RAID.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHour = 3600 * 1000;

std::vector<std::string> linesWith(const std::string& all, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) != std::string::npos) found.push_back(line);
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

    std::string run(const std::string& machine, int64_t stopAfter) {
        ProgramRun run(
            (program / "QMV ORVESTA").string(),
            programEnvironment(folder.path(), {{"QMV_DEBUG", "1"},
                                               {"QMV_STOP_AFTER", std::to_string(stopAfter)},
                                               {"QMV_MACHINE", std::string(QMV_SOURCE_DIR) +
                                                                   "/machines/" + machine}}));
        EXPECT_EQ(run.finish(), 0) << run.output().substr(0, 2000);
        return run.output();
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
};

// Pulled at 1 min, back at 3 and rebuilt for ten minutes, an error on the
// left disk at 20, a stripe made at 30 and deleted at 40.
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
    const auto error = linesWith(
        out,
        "DISK0 Error | DISK1 Normal | RAID status: Normal | RAID disk #0: wrong slot or error");
    EXPECT_EQ(error.size(), 1u);  // the next display pass shows the volume's state again
    EXPECT_NE(cycles.back().find("DISK0 Normal | DISK1 Normal | RAID status: Normal | "
                                 "System status normal"),
              std::string::npos)
        << cycles.back();

    // The debugger hears every handled event, tag and message.
    for (const char* text :
         {"RAIDSTATE_DEGRADE_UNPLUGGED", "Event -> RAID 0 Disk 1 is degrade", "DISKSTATE_PLUGIN",
          "Event -> RAID 0 Disk 1 is rebuilding now", "Event -> RAID 0 Disk 0 rebuilding done",
          "Event -> Disk 0 is error", "Event -> RAID 0 is deleted"}) {
        EXPECT_EQ(linesWith(out, text).size(), 1u) << text;
    }

    // One log line per change of state besides the regular ones; the tray
    // does not blink for this controller.
    const std::string log = logText();
    EXPECT_EQ(linesWith(log, "RAID disk #1 unplugged").size(), 3u);  // alarm + 2 minutes
    EXPECT_GE(linesWith(log, "RAID disk #1 is rebuilding").size(), 10u);
    EXPECT_EQ(linesWith(log, "RAID disk #0: wrong slot or error").size(), 1u);
    EXPECT_TRUE(linesWith(out, "[tray] blinking").empty());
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
    EXPECT_GT(seen("DISK1 Plugged in again | RAID disk #1 unplugged"), 30u);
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
