// The metrics file: the text read back with the scraper library's parser,
// the snapshot taken after real monitor cycles, and the file's replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "monitor/metrics/MetricsExport.h"
#include "monitor/metrics/MetricsFile.h"
#include "monitor/metrics/MetricsText.h"
#include "platform/debug/DebugOutput.h"
#include "tests/monitor/engine/CycleFixture.h"
#include "tests/monitor/metrics/ParsedMetrics.h"

namespace qmv::monitor {
namespace {

namespace fs = std::filesystem;
using test::parseMetrics;
using test_support::CycleFixture;
using test_support::Deg;
using test_support::F;
using test_support::U;

// Follows the metrics from monitor state to a file on disk. A snapshot is taken from what the
// window shows, the settings and the alarms; it is formatted as text, and the text replaces the
// file. The format tests build snapshots by hand and have an outside parser read the text back,
// the export tests run cycles on scripted readings, and the file tests write plain strings. A
// snapshot reports what the last cycle left behind, so cycles have to run before it is taken.
SensorMetric sensor(std::string_view name, SensorKind kind, double value) {
    SensorMetric m;
    m.name = name;
    m.kind = kind;
    m.value = value;
    return m;
}

// The base that most format cases alter. Only the CPU has limits and latches, and no alarm is set.
// The time of 1765890000123 ms has to come out as 1765890000.123 seconds.
MetricsSnapshot quietBoard() {
    MetricsSnapshot s;
    s.cycleWallMs = 1765890000123;
    SensorMetric cpu = sensor("cpu", SensorKind::Temperature, 47);
    cpu.high = 60;
    cpu.low = 10;
    cpu.latched = true;
    s.sensors = {cpu, sensor("fan1", SensorKind::Fan, 2400),
                 sensor("12v", SensorKind::Voltage, 12.05)};
    return s;
}

// Entries are whole sample lines, with sorted labels and the value, and are compared for equality.
// An absent line therefore has to carry the value the series would have if it were written, such
// as 0 for a limit that is not set.
struct FormatCase {
    const char* name;
    MetricsSnapshot snapshot;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

std::vector<FormatCase> formatCases() {
    std::vector<FormatCase> cases;
    cases.push_back(
        {"quiet board",
         quietBoard(),
         {R"(qmv_orvesta_temperature_celsius{sensor="cpu"} 47)",
          R"(qmv_orvesta_temperature_limit_celsius{limit="high",sensor="cpu"} 60)",
          R"(qmv_orvesta_temperature_limit_celsius{limit="low",sensor="cpu"} 10)",
          R"(qmv_orvesta_fan_speed_rpm{sensor="fan1"} 2400)",
          R"(qmv_orvesta_voltage_volts{sensor="12v"} 12.05)",
          R"(qmv_orvesta_sensor_ok{sensor="cpu"} 1)",
          R"(qmv_orvesta_alarm{limit="high",sensor="cpu"} 0)",
          R"(qmv_orvesta_alarm{limit="low",sensor="12v"} 0)", "qmv_orvesta_alarm_word{} 0",
          "qmv_orvesta_last_cycle_timestamp_seconds{} 1765890000.123"},
         {R"(qmv_orvesta_fan_speed_limit_rpm{limit="high",sensor="fan1"} 0)",
          // Voltages have no latches.
          R"(qmv_orvesta_alarm_latched{limit="high",sensor="12v"} 0)"}});

    // A failed CPU sensor raised its alarm: no value, ok 0, the bit set.
    MetricsSnapshot failed = quietBoard();
    // Entry 0 is the CPU from quietBoard. Its limits stay set, so they are still expected in the
    // text although the temperature itself is left out.
    failed.sensors[0].ok = false;
    failed.sensors[0].highAlarm = true;
    failed.sensors[0].highLatched = true;
    // CpuHigh is bit 2, so the word is 1 << 2 = 4.
    failed.alarmWord = 1u << alarm_bit::CpuHigh;
    cases.push_back({"failed sensor",
                     failed,
                     {R"(qmv_orvesta_sensor_ok{sensor="cpu"} 0)",
                      R"(qmv_orvesta_alarm{limit="high",sensor="cpu"} 1)",
                      R"(qmv_orvesta_alarm{limit="low",sensor="cpu"} 0)",
                      R"(qmv_orvesta_alarm_latched{limit="high",sensor="cpu"} 1)",
                      R"(qmv_orvesta_temperature_limit_celsius{limit="high",sensor="cpu"} 60)",
                      "qmv_orvesta_alarm_word{} 4"},
                     {R"(qmv_orvesta_temperature_celsius{sensor="cpu"} 47)"}});

    // RAID disks: a 0/1 series for every state, the code, and the disk bits.
    MetricsSnapshot raid = quietBoard();
    raid.raidMonitored = true;
    // Code 4 is the state named "unplugged", and the second field is the disk's alarm. Disk 0
    // keeps its defaults: code 0, "normal", no alarm.
    raid.disks[1] = {4, true};
    // RaidDisk1 is bit 19, which makes the word 524288.
    raid.alarmWord = 1u << alarm_bit::RaidDisk1;
    cases.push_back(
        {"unplugged disk",
         raid,
         {R"(qmv_orvesta_raid_disk_state{disk="0",state="normal"} 1)",
          R"(qmv_orvesta_raid_disk_state{disk="0",state="unplugged"} 0)",
          R"(qmv_orvesta_raid_disk_state{disk="1",state="normal"} 0)",
          R"(qmv_orvesta_raid_disk_state{disk="1",state="unplugged"} 1)",
          R"(qmv_orvesta_raid_disk_state{disk="1",state="unknown"} 0)",
          R"(qmv_orvesta_raid_disk_state_code{disk="0"} 0)",
          R"(qmv_orvesta_raid_disk_state_code{disk="1"} 4)",
          R"(qmv_orvesta_raid_disk_alarm{disk="0"} 0)",
          R"(qmv_orvesta_raid_disk_alarm{disk="1"} 1)", "qmv_orvesta_alarm_word{} 524288"},
         {}});
    // Unmonitored RAID leaves its series out altogether; zeros would read as healthy disks.
    cases.push_back({"RAID not monitored",
                     quietBoard(),
                     {},
                     {R"(qmv_orvesta_raid_disk_state{disk="0",state="normal"} 1)",
                      R"(qmv_orvesta_raid_disk_state_code{disk="0"} 0)",
                      R"(qmv_orvesta_raid_disk_alarm{disk="0"} 0)"}});

    // A label value with the three characters the format escapes.
    MetricsSnapshot odd;
    // The parser's output is split at line ends, so the newline has to come back as a backslash
    // and an n for the sample to stay on one line. The snapshot's time is left at its default,
    // hence the timestamp of 0.
    odd.sensors = {sensor("a\"b\\c\nd", SensorKind::Fan, 900)};
    cases.push_back({"escaped label",
                     odd,
                     {R"(qmv_orvesta_fan_speed_rpm{sensor="a\"b\\c\nd"} 900)",
                      "qmv_orvesta_last_cycle_timestamp_seconds{} 0"},
                     {}});
    return cases;
}

TEST(MetricsTextTest, ParsesAsTheScraperReadsIt) {
    test::TempFolder folder;
    std::string text;
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        // The string is reused from case to case, so formatMetrics has to replace its contents. If
        // it appended, the CPU's 47 from the first case would still be there in the second, which
        // expects it gone.
        formatMetrics(c.snapshot, text);
        folder.write("case.prom", text);
        const auto parsed = parseMetrics(folder / "case.prom");
        ASSERT_TRUE(parsed.parsed) << parsed.output << "\n" << text;
        for (const auto& line : c.present) EXPECT_TRUE(parsed.has(line)) << line << "\n" << text;
        for (const auto& line : c.absent) EXPECT_FALSE(parsed.has(line)) << line << "\n" << text;
    }
}

// Real cycles on scripted readings: the snapshot holds what the window shows
// and what the cycle alarmed on.
class MetricsExportTest : public CycleFixture {
  protected:
    MetricsExportTest() {
        settings.TemperatureMonitorEnable = true;
        settings.FanMonitorEnable = true;
        settings.VoltageMonitorEnable = true;
        settings.CpuAlarmEnable = true;
        settings.Fan1AlarmEnable = true;
        settings.CpuMax = 80;
        settings.Fan1Min = 1000;
        // The limits below are texts with a decimal comma, so "13,2" has to be read as 13.2.
        settings.LocaleDecimal = ",";
        settings.V12Max = "13,2";
        settings.V12Min = "10,8";
        now.local = Deg::of(0);  // the chip has none, the reader says 0
        now.cpu = Deg::of(90);
        now.sys = Deg::of(255);  // the chips' failed read: "Err"
        now.fan1 = U::of(400);   // standing still: shown as 0
        // A reading without a source: fan2 is missing from the snapshot, unlike the failed system
        // sensor, which stays in it with ok false.
        now.fan2 = U{};
        now.v33 = F::of(3.3f);
        // Chosen so that rounding shows: the caption has 12.05, and the snapshot has to hold that
        // number, not 12.046.
        now.v12 = F::of(12.046f);
        now.vcore = F::of(1.2f);
        now.v5 = F::of(5.0f);  // never shown on this chip
    }

    // Looks at form, settings, state and alarms when it is called, so a test can change them
    // between two snapshots.
    MetricsExport exporter{folder / "m.prom", form, settings, state, alarms, p.clock};
};

TEST_F(MetricsExportTest, SnapshotHoldsWhatTheCycleShowsAndRaised) {
    for (int n = 0; n < 3; ++n) cycle.run();
    ASSERT_TRUE(alarms.bit(alarm_bit::CpuHigh));
    ASSERT_TRUE(alarms.bit(alarm_bit::Fan1Low));

    MetricsSnapshot s;
    exporter.take(s);
    std::vector<std::string> names;
    for (const auto& m : s.sensors) names.emplace_back(m.name);
    // Six of nine readings remain: this chip shows no local temperature and no 5 V, and fan2 has
    // no source.
    EXPECT_EQ(names, (std::vector<std::string>{"cpu", "system", "fan1", "3.3v", "12v", "vcore"}));
    EXPECT_EQ(s.alarmWord, alarms.AlarmWord);
    EXPECT_FALSE(s.raidMonitored);

    // Searches s as it is at the time of the call, so it also serves after s has been filled
    // again. The name has to be present, because the result is dereferenced unchecked.
    auto find = [&](std::string_view name) {
        return *std::find_if(s.sensors.begin(), s.sensors.end(),
                             [&](const SensorMetric& m) { return m.name == name; });
    };
    EXPECT_TRUE(find("cpu").ok);
    EXPECT_EQ(find("cpu").value, 90);
    EXPECT_EQ(find("cpu").high, 80);
    EXPECT_TRUE(find("cpu").highAlarm);
    EXPECT_FALSE(find("system").ok);
    // The reading of 400 is shown as 0, and that lies below Fan1Min of 1000, so the low alarm
    // belongs to a fan that stands still.
    EXPECT_EQ(find("fan1").value, 0);
    EXPECT_TRUE(find("fan1").lowAlarm);
    EXPECT_FALSE(find("fan1").highAlarm);
    EXPECT_EQ(find("12v").value, 12.05);  // as shown, two decimals
    EXPECT_EQ(find("12v").high, 13.2);
    EXPECT_EQ(find("12v").low, 10.8);
    EXPECT_EQ(find("12v").kind, SensorKind::Voltage);
    EXPECT_FALSE(find("12v").latched);

    // The next cycle raises nothing: the word is cleared, the latches hold.
    cycle.run();
    // Fills the same snapshot again, so take has to drop the earlier sensors first; otherwise find
    // would stop at the old CPU entry with its alarm.
    exporter.take(s);
    EXPECT_EQ(s.alarmWord, 0u);
    EXPECT_FALSE(find("cpu").highAlarm);
    EXPECT_TRUE(find("cpu").highLatched);
    EXPECT_TRUE(find("fan1").lowLatched);
    EXPECT_FALSE(find("fan1").highLatched);

    // A group switched off leaves its last captions out.
    settings.FanMonitorEnable = false;
    exporter.take(s);
    // The six from before without fan1. No cycle ran in between, so the setting alone removes it.
    EXPECT_EQ(s.sensors.size(), 5u);

    // The one chip with a local sensor.
    state.ChipCode = 0x5C;
    now.local = Deg::of(33);
    cycle.run();
    exporter.take(s);
    ASSERT_FALSE(s.sensors.empty());
    // The local sensor comes ahead of the CPU in the list.
    EXPECT_EQ(s.sensors[0].name, "local");
    EXPECT_EQ(s.sensors[0].value, 33);
}

TEST_F(MetricsExportTest, EveryCycleRewritesTheFile) {
    for (int n = 0; n < 3; ++n) cycle.run();
    exporter.cycleDone();
    auto parsed = parseMetrics(folder / "m.prom");
    ASSERT_TRUE(parsed.parsed) << parsed.output;
    EXPECT_TRUE(parsed.has(R"(qmv_orvesta_alarm{limit="high",sensor="cpu"} 1)"));

    // 50 is under CpuMax of 80, so the high alarm has to go back to 0 in the rewritten file.
    now.cpu = Deg::of(50);
    for (int n = 0; n < 3; ++n) cycle.run();
    // Moves the time on so that the second file's timestamp differs from the first one's.
    p.clock.advance(2000);
    exporter.cycleDone();
    parsed = parseMetrics(folder / "m.prom");
    EXPECT_TRUE(parsed.has(R"(qmv_orvesta_temperature_celsius{sensor="cpu"} 50)"));
    EXPECT_TRUE(parsed.has(R"(qmv_orvesta_alarm{limit="high",sensor="cpu"} 0)"));
    EXPECT_EQ(parsed.value("qmv_orvesta_last_cycle_timestamp_seconds{}"),
              static_cast<double>(p.clock.wallMs()) / 1000);
}

TEST(MetricsFileTest, ReplacesTheFileWholeForReadersAndTheCollector) {
    test::TempFolder folder;
    MetricsFile file(folder / "qmv.prom");
    ASSERT_TRUE(file.write("first 1\n"));
    // A reader that opened the old file keeps reading all of it: the new
    // text arrives as another file renamed into place, never written into
    // the one being read.
    std::ifstream reader(folder / "qmv.prom");
    struct stat before {};
    ASSERT_EQ(::stat((folder / "qmv.prom").c_str(), &before), 0);
    ASSERT_TRUE(file.write("second 2\n"));
    std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "first 1\n");
    EXPECT_EQ(folder.read("qmv.prom"), "second 2\n");
    struct stat after {};
    ASSERT_EQ(::stat((folder / "qmv.prom").c_str(), &after), 0);
    // Another inode proves a new file. The open reader keeps the old inode in use, so its number
    // cannot be given to the new file.
    EXPECT_NE(before.st_ino, after.st_ino);
    // Readable by the collector's own user; no temporary file left over.
    EXPECT_EQ(after.st_mode & 0777, 0644u);
    // Counts the entries of the folder: the metrics file and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(MetricsFileTest, AFailedWriteIsSaidOnceAndTriedAgain) {
    test::TempFolder folder;
    std::vector<std::string> debug;
    platform::setDebugSink([&](std::string_view text) { debug.emplace_back(text); });
    // The folder "textfile" does not exist yet, so the write fails on the path and not on the
    // text.
    MetricsFile file(folder / "textfile/qmv.prom");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.write("a 1\n"));
    EXPECT_FALSE(file.write("a 1\n"));
    std::string said = testing::internal::GetCapturedStderr();
    // Two failures make one message, which goes to the debug sink and, with a prefix and a line
    // end, to stderr.
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find(file.path().string()), std::string::npos) << debug[0];
    EXPECT_NE(debug[0].find("No such file or directory"), std::string::npos) << debug[0];
    EXPECT_EQ(said, "QMV ORVESTA: " + debug[0] + "\n");

    // The folder appears: the next cycle writes.
    fs::create_directory(folder / "textfile");
    // The success also ends the silence: the next failure counts as a new one and is reported
    // again.
    EXPECT_TRUE(file.write("b 2\n"));
    EXPECT_EQ(folder.read("textfile/qmv.prom"), "b 2\n");

    // Gone again: said again, once.
    fs::remove_all(folder / "textfile");
    debug.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.write("c 3\n"));
    EXPECT_FALSE(file.write("c 3\n"));
    said = testing::internal::GetCapturedStderr();
    // Each message ends in one newline, so counting newlines counts messages.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The sink refers to the local vector, so it is removed before the vector goes out of scope.
    platform::setDebugSink(nullptr);
}

// A device or FIFO (/dev/full, say) is no file to replace: said for what it is.
TEST(MetricsFileTest, ASpecialFileIsRefusedAsNotARegularFile) {
    test::TempFolder folder;
    // Nothing reads from this FIFO, so a plain open for writing would block and the test would
    // hang.
    ASSERT_EQ(::mkfifo((folder / "qmv.prom").c_str(), 0600), 0);
    std::vector<std::string> debug;
    platform::setDebugSink([&](std::string_view text) { debug.emplace_back(text); });
    MetricsFile file(folder / "qmv.prom");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.write("a 1\n"));
    // The text is thrown away here; capturing it keeps the expected message out of the test's own
    // output.
    testing::internal::GetCapturedStderr();
    platform::setDebugSink(nullptr);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find(": not a regular file;"), std::string::npos) << debug[0];
}

}  // namespace
}  // namespace qmv::monitor
