// Hours of monitoring on the default machine, whose readings now and then
// cross the shipped settings' limits: the program, run headless on the
// virtual clock from a folder of its own, writes its data log beside itself
// and prints a line per cycle, the alarms and the tray's blinking.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHour = 3600 * 1000;

std::vector<std::string> csvLines(const fs::path& file) {
    std::vector<std::string> lines;
    const std::string all = readFile(file);
    for (size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(all.substr(at, end - at));
    }
    return lines;
}

size_t countWith(const std::vector<std::string>& lines, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(MonitoringScenarioTest, ThreeHoursOnTheDefaultMachineLogAndRaiseAlarms) {
    TempFolder folder;
    // The program with the files beside it, so that its log lands in our folder.
    const fs::path program = folder / "program";
    copyProgramFolder(program);
    ProgramRun run(
        (program / "QMV ORVESTA").string(),
        programEnvironment(folder.path(), {{"QMV_STOP_AFTER", std::to_string(3 * kHour)}}));
    ASSERT_EQ(run.finish(), 0) << run.output().substr(0, 2000);
    const std::string& out = run.output();

    // The first start copied the shipped settings: all three monitors on.
    EXPECT_TRUE(fs::exists(folder / "appdata/QMV ORVESTA/QMV ORVESTA.ini"));
    EXPECT_NE(out.find("System status normal"), std::string::npos);
    EXPECT_NE(out.find("CPU temperature too high"), std::string::npos);
    // The tray's blinking is printed once, not with every blink.
    std::vector<std::string> trayLines;
    std::istringstream printed(out);
    for (std::string line; std::getline(printed, line);) {
        if (line.rfind("[tray] ", 0) == 0) trayLines.push_back(line);
    }
    EXPECT_EQ(trayLines,
              (std::vector<std::string>{"[tray] icon", "[tray] blinking", "[tray] removed"}));

    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(program)) {
        if (entry.path().extension() == ".csv") logs.push_back(entry.path());
    }
    ASSERT_EQ(logs.size(), 1u);
    const std::string name = logs[0].filename().string();
    EXPECT_EQ(name.size(), std::string("QMV20260302-000.csv").size());
    EXPECT_EQ(name.substr(0, 3), "QMV");
    EXPECT_EQ(name.substr(11), "-000.csv");

    const auto lines = csvLines(logs[0]);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Date,Time,CPU Temperature,System Temperature,CPU Fan,System Fan,3.3 V,"
              "5 V,12 V,Vcore,Message");
    for (size_t n = 1; n < lines.size(); ++n) {
        ASSERT_EQ(std::count(lines[n].begin(), lines[n].end(), ','), 10) << lines[n];
    }
    // A regular line a minute, plus one per alarm event: CPU heat every ten
    // minutes, a slow CPU fan every fifteen, 12 V too high every twenty.
    const size_t cpuAlarms = countWith(lines, "CPU temperature too high");
    const size_t fanAlarms = countWith(lines, "CPU fan speed too low");
    const size_t voltAlarms = countWith(lines, "12 V voltage too high");
    EXPECT_GE(cpuAlarms, 15u);
    EXPECT_GE(fanAlarms, 10u);
    EXPECT_GE(voltAlarms, 5u);
    EXPECT_GE(lines.size(), 1u + 170u);
    EXPECT_LE(lines.size(), 1u + 180u + cpuAlarms + fanAlarms + voltAlarms);
}

}  // namespace
}  // namespace qmv::test
