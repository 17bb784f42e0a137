// The monitor as the user unit runs it (QMV_OUTPUT=journal): events with the
// journal's priority prefixes on standard error instead of a line per cycle.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SysfsTree.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

const std::string kProgram = std::string(QMV_BIN_DIR) + "/QMV ORVESTA";
const std::string kHost = std::string(QMV_SOURCE_DIR) + "/machines/host";
const std::string kHostModel = std::string(QMV_SOURCE_DIR) + "/models/host.ini";
constexpr int64_t kHour = 3600000;

std::vector<std::string> linesOf(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> linesStarting(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : linesOf(out)) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

class ServiceJournalTest : public ::testing::Test {
  protected:
    // This computer's desktop sensors under the host model's limits, as the
    // package sets a new user up.
    std::map<std::string, std::string> hostEnv(int64_t stopAfterMs) {
        folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini", readFile(kHostModel));
        return programEnvironment(folder.path(), {{"QMV_OUTPUT", "journal"},
                                                  {"QMV_MACHINE", kHost},
                                                  {"QMV_SYSFS_ROOT", sysfs.root().string()},
                                                  {"QMV_STOP_AFTER", std::to_string(stopAfterMs)}});
    }
    TempFolder folder;
    SysfsTree sysfs{"desktop"};
};

TEST_F(ServiceJournalTest, ACalmHourWritesTheStartAndTheStopOnly) {
    ProgramRun run(kProgram, hostEnv(kHour));
    EXPECT_EQ(run.finish(), 0);
    const auto lines = linesOf(run.output());
    EXPECT_LE(lines.size(), 5u) << run.output().substr(0, 1500);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "<5>started, watching this computer (" + kHost + "/machine.conf)");
    EXPECT_EQ(lines.back(), "<5>stopped");
}

// A latched alarm (the CPU) and one the monitor raises again every third
// sample (a voltage) are each one line for as long as they last.
TEST_F(ServiceJournalTest, AnAlarmThatLastsIsOneWarningLine) {
    struct Case {
        const char* file;
        const char* value;
        const char* line;  // its start
    };
    const Case cases[] = {
        {"class/hwmon/hwmon2/temp1_input", "95000",  // CPU Max is 85
         "<4>alarm: CPU high 95 | CPU temperature too high"},
        {"class/hwmon/hwmon3/in1_input", "1150",  // 13.8 V; 12V Max is 13.2
         "<4>alarm: 12V high 13."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SysfsTree tree("desktop");
        tree.write(c.file, c.value);
        auto vars = hostEnv(kHour);
        vars["QMV_SYSFS_ROOT"] = tree.root().string();
        ProgramRun run(kProgram, vars);
        EXPECT_EQ(run.finish(), 0);
        const auto warnings = linesStarting(run.output(), "<4>");
        ASSERT_EQ(warnings.size(), 1u) << run.output().substr(0, 1500);
        EXPECT_EQ(warnings[0].rfind(c.line, 0), 0u) << warnings[0];
        EXPECT_TRUE(linesStarting(run.output(), "<5>alarm cleared").empty()) << run.output();
        EXPECT_LE(linesOf(run.output()).size(), 5u) << run.output().substr(0, 1500);
    }
}

// The default board's CPU passes its 60 °C limit every two minutes: each
// pass is raised once and cleared once, and no cycle writes a line.
TEST_F(ServiceJournalTest, EachAlarmIsRaisedAndClearedOnce) {
    ProgramRun run(kProgram, programEnvironment(folder.path(), {{"QMV_OUTPUT", "journal"},
                                                                {"QMV_STOP_AFTER", "600000"}}));
    EXPECT_EQ(run.finish(), 0);
    const std::string& out = run.output();
    const auto raised = linesStarting(out, "<4>alarm: CPU high");
    const auto cleared = linesStarting(out, "<5>alarm cleared: CPU high");
    EXPECT_GE(raised.size(), 3u) << out.substr(0, 2000);
    EXPECT_GE(cleared.size() + 1, raised.size()) << out.substr(0, 2000);
    EXPECT_LE(cleared.size(), raised.size()) << out.substr(0, 2000);
    EXPECT_EQ(linesOf(out).front().rfind("<5>started on simulated readings (", 0), 0u) << out;
    EXPECT_EQ(out.find(" | System status normal"), std::string::npos) << "a cycle line";
    EXPECT_EQ(out.find("[tray]"), std::string::npos);
}

TEST_F(ServiceJournalTest, ASecondStartFailsWithItsMessageAsAJournalLine) {
    ProgramRun first(kProgram, hostEnv(30 * 24 * kHour));
    ASSERT_TRUE(first.waitFor("<5>started")) << first.output();
    ProgramRun second(kProgram, hostEnv(kHour));
    EXPECT_EQ(second.finish(), 3);
    EXPECT_EQ(linesOf(second.output()),
              std::vector<std::string>{
                  "<5>[message box] QMV ORVESTA: QMV ORVESTA already in this or other user "
                  "process!!"});
    first.signal(SIGTERM);
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(linesOf(first.output()).back(), "<5>stopped");
}

}  // namespace
}  // namespace qmv::test
