// The metrics file of the running program, headless on the virtual clock,
// read with the scraper library's parser: at the end of each run it holds
// what the last cycle line showed, the alarms its message line names and
// the RAID disks' states.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/monitor/metrics/ParsedMetrics.h"
#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kCycleMs = 1500;

std::vector<std::string> split(const std::string& line, const std::string& separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t end; (end = line.find(separator, at)) != std::string::npos;
         at = end + separator.size()) {
        parts.push_back(line.substr(at, end - at));
    }
    parts.push_back(line.substr(at));
    return parts;
}

// The cycle line's fields and the sensors they show.
const std::map<std::string, std::string> kLineSensors = {
    {"CPU", "cpu"},   {"SYS", "system"}, {"FAN1", "fan1"}, {"FAN2", "fan2"},
    {"3.3V", "3.3v"}, {"5V", "5v"},      {"12V", "12v"},   {"VCore", "vcore"},
};

std::string family(const std::string& sensor) {
    if (sensor == "cpu" || sensor == "system") return "qmv_orvesta_temperature_celsius";
    if (sensor == "fan1" || sensor == "fan2") return "qmv_orvesta_fan_speed_rpm";
    return "qmv_orvesta_voltage_volts";
}

// The message line's alarm texts and the alarm each names.
const std::map<std::string, std::pair<std::string, std::string>> kAlarmMessages = {
    {"CPU temperature sensor error", {"cpu", "high"}},
    {"CPU temperature too high", {"cpu", "high"}},
    {"CPU temperature too low", {"cpu", "low"}},
    {"System temperature sensor error", {"system", "high"}},
    {"System temperature too high", {"system", "high"}},
    {"System temperature too low", {"system", "low"}},
    {"CPU fan speed too high", {"fan1", "high"}},
    {"CPU fan speed too low", {"fan1", "low"}},
    {"System fan speed too high", {"fan2", "high"}},
    {"System fan speed too low", {"fan2", "low"}},
    {"3.3 V voltage too high", {"3.3v", "high"}},
    {"3.3 V voltage too low", {"3.3v", "low"}},
    {"12 V voltage too high", {"12v", "high"}},
    {"12 V voltage too low", {"12v", "low"}},
    {"Vcore voltage too high", {"vcore", "high"}},
    {"Vcore voltage too low", {"vcore", "low"}},
};

// Disk cells and the state they stand for.
const std::map<std::string, std::pair<std::string, int>> kDiskCells = {
    {"Normal", {"normal", 0}},       {"Rebuilding", {"rebuilding", 2}},
    {"Unplugged", {"unplugged", 4}}, {"Error", {"wrong_slot_or_error", 5}},
    {"New drive", {"new_drive", 1}}, {"Verifying rebuild", {"verifying_rebuild", 3}},
};

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

class MetricsProgramTest : public ::testing::Test {
  protected:
    MetricsProgramTest() {
        copyProgramFolder(program);
        fs::create_directories(folder / "textfile");
    }

    // The shipped settings with some lines replaced.
    void settings(const std::vector<std::pair<std::string, std::string>>& replacements) {
        folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini", shippedSettingsWith(replacements));
    }

    // Runs the monitor; returns its last cycle line.
    std::string run(const std::string& machine, int64_t stopAfter) {
        ProgramRun run(
            (program / "QMV ORVESTA").string(),
            programEnvironment(folder.path(), {{"QMV_STOP_AFTER", std::to_string(stopAfter)},
                                               {"QMV_METRICS_FILE", metricsFile.string()},
                                               {"QMV_MACHINE", std::string(QMV_SOURCE_DIR) +
                                                                   "/machines/" + machine}}));
        EXPECT_EQ(run.finish(), 0) << run.output().substr(0, 2000);
        std::string last;
        std::istringstream lines(run.output());
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" | 3.3V ") != std::string::npos) last = line;
        }
        return last;
    }

    // The file holds what the line shows: each value, "Err" as not ok and
    // "--" left out; the alarm the message names, or none; the disks; the
    // cycle's time.
    void expectFileShows(const std::string& line) {
        SCOPED_TRACE(line);
        const ParsedMetrics m = parseMetrics(metricsFile);
        ASSERT_TRUE(m.parsed) << m.output;
        const auto fields = split(line, " | ");
        ASSERT_GE(fields.size(), 9u);

        for (size_t n = 0; n < 8; ++n) {
            // The first field starts with the time.
            const std::string field = n == 0 ? fields[0].substr(9) : fields[n];
            const auto [name, shown] =
                std::pair(field.substr(0, field.find(' ')), field.substr(field.find(' ') + 1));
            const std::string sensor = kLineSensors.at(name);
            const std::string series = family(sensor) + "{sensor=" + quoted(sensor) + "}";
            const std::string ok = "qmv_orvesta_sensor_ok{sensor=" + quoted(sensor) + "}";
            if (shown == "--") {
                EXPECT_FALSE(m.value(ok)) << sensor;
                EXPECT_FALSE(m.value(series)) << sensor;
            } else if (shown == "Err") {
                EXPECT_EQ(m.value(ok), 0) << sensor;
                EXPECT_FALSE(m.value(series)) << sensor;
            } else {
                EXPECT_EQ(m.value(ok), 1) << sensor;
                EXPECT_EQ(m.value(series), std::stod(shown)) << sensor;
            }
        }

        const std::string message = fields.back();
        const auto alarm = kAlarmMessages.find(message);
        if (message == "System status normal") {
            EXPECT_EQ(m.value("qmv_orvesta_alarm_word{}"), 0);
        } else if (alarm != kAlarmMessages.end()) {
            // Raised in this cycle: latched where the item has latches (its
            // bit is set only the first time), else its bit.
            const auto& [sensor, limit] = alarm->second;
            const std::string labels =
                "{limit=" + quoted(limit) + ",sensor=" + quoted(sensor) + "}";
            const bool latches = family(sensor) != "qmv_orvesta_voltage_volts";
            EXPECT_EQ(
                m.value((latches ? "qmv_orvesta_alarm_latched" : "qmv_orvesta_alarm") + labels), 1);
        }
        // No alarm sample is 1 in a cycle that raised nothing.
        if (m.value("qmv_orvesta_alarm_word{}") == 0) {
            for (const auto& s : m.samples) {
                if (s.rfind("qmv_orvesta_alarm{", 0) == 0) {
                    EXPECT_EQ(s.back(), '0') << s;
                }
            }
        }

        const bool raid = fields[8].rfind("DISK0 ", 0) == 0;
        // Nine states for each of the two disks.
        EXPECT_EQ(m.count("qmv_orvesta_raid_disk_state"), raid ? 18u : 0u);
        for (int disk = 0; raid && disk < 2; ++disk) {
            const std::string cell = fields[8 + static_cast<size_t>(disk)].substr(6);
            const auto& [state, code] = kDiskCells.at(cell);
            const std::string d = quoted(std::to_string(disk));
            EXPECT_EQ(
                m.value("qmv_orvesta_raid_disk_state{disk=" + d + ",state=" + quoted(state) + "}"),
                1)
                << cell;
            EXPECT_EQ(m.value("qmv_orvesta_raid_disk_state_code{disk=" + d + "}"), code) << cell;
            EXPECT_EQ(m.value("qmv_orvesta_raid_disk_alarm{disk=" + d + "}"), code != 0 ? 1 : 0);
        }

        const auto stamp = m.value("qmv_orvesta_last_cycle_timestamp_seconds{}");
        ASSERT_TRUE(stamp);
        const std::time_t seconds = static_cast<std::time_t>(std::floor(*stamp));
        std::tm local{};
        ::localtime_r(&seconds, &local);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                      local.tm_sec);
        EXPECT_EQ(line.substr(0, 8), text);
    }

    TempFolder folder;
    fs::path program = folder / "program";
    fs::path metricsFile = folder / "textfile/qmv.prom";
};

// The default board's readings cross the shipped limits now and then; the
// file follows them through the hour.
TEST_F(MetricsProgramTest, FollowsTheReadingsOverAVirtualHour) {
    settings({});
    for (int64_t stop : {20 * kMinute, 40 * kMinute, 60 * kMinute}) {
        SCOPED_TRACE(stop);
        fs::remove(metricsFile);
        const std::string line = run("default", stop);
        ASSERT_FALSE(line.empty());
        expectFileShows(line);
    }
}

// With the CPU always above its limit the alarm is raised on every third
// sample: three runs a cycle apart end once on the raising cycle, and the
// latch holds in all three.
TEST_F(MetricsProgramTest, AlarmBitsFollowTheMessageLine) {
    settings({{"CPU Max=60", "CPU Max=30"}});
    int raised = 0;
    for (int64_t stop = kMinute; stop < kMinute + 3 * kCycleMs; stop += kCycleMs) {
        SCOPED_TRACE(stop);
        const std::string line = run("default", stop);
        ASSERT_FALSE(line.empty());
        expectFileShows(line);
        if (line.find("CPU temperature too high") != std::string::npos) ++raised;
        // Between the raises the latch holds, as the monitor stays alarmed.
        EXPECT_EQ(parseMetrics(metricsFile)
                      .value(R"(qmv_orvesta_alarm_latched{limit="high",sensor="cpu"})"),
                  1);
    }
    EXPECT_EQ(raised, 1);
}

// The scenario machine: disk 1 pulled at 1 min, back at 3 and rebuilt for
// ten minutes; all normal again at the end.
TEST_F(MetricsProgramTest, RaidDiskStatesFollowTheScenario) {
    settings({{"RAID Monitor Enable=0", "RAID Monitor Enable=1"}});
    for (const auto& [stop, cell] : std::vector<std::pair<int64_t, std::string>>{
             {2 * kMinute, "DISK1 Unplugged"},
             {8 * kMinute, "DISK1 Rebuilding"},
             {45 * kMinute, "DISK0 Normal | DISK1 Normal"}}) {
        SCOPED_TRACE(cell);
        const std::string line = run("raid-events", stop);
        ASSERT_NE(line.find(cell), std::string::npos) << line;
        expectFileShows(line);
    }
}

// A folder that is not there: said once, monitoring goes on.
TEST_F(MetricsProgramTest, AMissingFolderIsSaidOnceAndMonitoringGoesOn) {
    settings({});
    metricsFile = folder / "missing/qmv.prom";
    ProgramRun run((program / "QMV ORVESTA").string(),
                   programEnvironment(folder.path(), {{"QMV_STOP_AFTER", std::to_string(kMinute)},
                                                      {"QMV_METRICS_FILE", metricsFile.string()}}));
    EXPECT_EQ(run.finish(), 0);
    const std::string& out = run.output();
    size_t said = 0;
    for (size_t at = 0; (at = out.find("not written", at)) != std::string::npos; ++at) ++said;
    EXPECT_EQ(said, 1u) << out.substr(0, 2000);
    EXPECT_GT(split(out, " | 3.3V ").size(), 30u);
}

}  // namespace
}  // namespace qmv::test
