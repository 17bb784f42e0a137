/*
 * Checks the way from log files on disk to the model the charts are drawn from: which files are
 * taken, which rows are counted or skipped, and which points, gaps, bands and alarms come out.
 * Most chart tests share a fixture that reads the sample logs and builds a model for a span and an
 * end time. The span test writes its own log into a temporary folder instead. Times are local
 * seconds, given relative to midnight of 5 March 2012 to keep the expected values readable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "monitor/history/ChartModel.h"
#include "monitor/history/HistorySource.h"
#include "monitor/history/LogFiles.h"
#include "tests/support/TempFolder.h"

namespace qmv::monitor::history {
namespace {

// The sample logs are read from the source tree, so the build must define QMV_SOURCE_DIR as a
// string literal.
const std::filesystem::path kLogs = std::filesystem::path(QMV_SOURCE_DIR) / "tests/history/logs";
// 5 March 2012 is day 15404 counted from 1 January 1970, at 86400 seconds a day.
constexpr LocalSeconds k20120305 = 15404LL * 86400;

LocalSeconds at(int hour, int minute, int second = 0) {
    return k20120305 + hour * 3600 + minute * 60 + second;
}

// The pointer leads into the model, so the model must outlive it. Null means that no chart has a
// line for the reading.
const ChartSeries* seriesOf(const ChartModel& model, Reading reading) {
    for (const auto& chart : model.charts) {
        for (const auto& series : chart.series) {
            if (series.reading == reading) return &series;
        }
    }
    return nullptr;
}

// "t=v" per point, "gap" for a break: the line as drawn.
std::string drawn(const ChartSeries& series) {
    std::string text;
    for (const auto& p : series.points) {
        char item[64];
        if (p.gap) {
            std::snprintf(item, sizeof item, "gap ");
        } else {
            // Seconds since midnight keep the text short: 10:00 is 36000. %g drops trailing zeros,
            // so 3.30 reads 3.3.
            std::snprintf(item, sizeof item, "%lld=%g ", static_cast<long long>(p.time - k20120305),
                          p.value);
        }
        text += item;
    }
    return text;
}

TEST(LogFiles, TakesOnlyTheLogsNamesInDateAndIndexOrder) {
    test::TempFolder folder;
    // Written out of order on purpose. The last four each break one part of the name pattern: a
    // two-digit index, a lower-case prefix, another extension, and no pattern at all.
    for (const char* name :
         {"QMV20120306-000.csv", "QMV20120305-001.csv", "QMV20120305-000.csv", "QMV20120305-01.csv",
          "qmv20120305-002.csv", "QMV20120305-002.txt", "notes.csv"}) {
        folder.write(name, "");
    }
    std::vector<std::string> names;
    for (const auto& file : logFilesIn(folder.path())) names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"QMV20120305-000.csv", "QMV20120305-001.csv",
                                               "QMV20120306-000.csv"}));
    EXPECT_TRUE(logFilesIn(folder / "missing").empty());
}

TEST(LogFiles, CountsBrokenAndForeignLinesButNotHeadings) {
    const LogRead read = readLogFiles(logFilesIn(kLogs));
    EXPECT_EQ(read.rows.size(), 7u);
    EXPECT_EQ(read.skippedRows, 4u);
    EXPECT_TRUE(read.unreadable.empty());

    LogRead missing;
    readLogFile(kLogs / "QMV20000101-000.csv", missing);
    // A folder in place of a file counts as unreadable too. Both calls add to the same LogRead,
    // hence two entries.
    readLogFile(kLogs, missing);
    EXPECT_EQ(missing.unreadable.size(), 2u);
}

class FixtureChart : public ::testing::Test {
  protected:
    ChartModel build(Span span, LocalSeconds end) {
        read_ = readHistory(kLogs, nullptr);
        ChartInput input;
        // The input only points at the rows, which is why they are kept in the member read_ and
        // not in a local of a helper.
        input.rows = &read_.rows;
        input.span = span;
        input.end = end;
        input.bands[readingIndex(Reading::CpuTemp)] = Band{10, 80};
        input.bands[readingIndex(Reading::V12)] = Band{11, 13};
        input.normalMessages = {"System status normal", "Systemstatus normal"};
        return buildChartModel(input);
    }
    LogRead read_;
};

TEST_F(FixtureChart, ShowsOnlyTheReadingsTheBoardHasInTheirCharts) {
    const ChartModel model = build(Span::Hour, at(10, 30));
    auto readings = [&](ChartKind kind) {
        std::vector<Reading> found;
        // The charts are stored in the order of ChartKind, so the enum value is the index.
        for (const auto& s : model.charts[static_cast<std::size_t>(kind)].series) {
            found.push_back(s.reading);
        }
        return found;
    };
    EXPECT_EQ(readings(ChartKind::Temperatures), (std::vector{Reading::CpuTemp, Reading::SysTemp}));
    EXPECT_EQ(readings(ChartKind::Fans), (std::vector{Reading::CpuFan, Reading::SysFan}));
    EXPECT_EQ(readings(ChartKind::Voltages),
              (std::vector{Reading::V33, Reading::V12, Reading::Vcore}));
}

TEST_F(FixtureChart, PointsAreTheLoggedValuesWithGapsForPausesAndFailedReadings) {
    const ChartModel model = build(Span::Hour, at(10, 30));
    EXPECT_EQ(model.gapLimit, 150);  // 2.5 regular one-minute periods
    const int t0 = 10 * 3600;
    auto expect = [&](Reading r, const std::string& line) {
        const ChartSeries* series = seriesOf(model, r);
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(drawn(*series), line) << readingInfo(r).label;
    };
    char cpu[256];
    // The line breaks where two samples are more than 150 seconds apart: 180 to 1200 is 1020
    // seconds and 1200 to 1380 is 180. The 30 seconds between 90 and 120 leave it whole.
    std::snprintf(cpu, sizeof cpu, "%d=40 %d=41 %d=85 %d=86 %d=42 gap %d=43 gap %d=45 ", t0,
                  t0 + 60, t0 + 90, t0 + 120, t0 + 180, t0 + 1200, t0 + 1380);
    expect(Reading::CpuTemp, cpu);
    char sys[256];
    // The failed reading at 120 breaks this line although 90 and 180 are only 90 seconds apart,
    // less than the limit.
    std::snprintf(sys, sizeof sys, "%d=35 %d=35 %d=35 gap %d=36 gap %d=36 gap %d=37 ", t0, t0 + 60,
                  t0 + 90, t0 + 180, t0 + 1200, t0 + 1380);
    expect(Reading::SysTemp, sys);
    char v33[256];
    std::snprintf(v33, sizeof v33, "%d=3.3 %d=3.31 %d=3.31 %d=3.32 %d=3.3 gap %d=3.29 gap %d=3.28 ",
                  t0, t0 + 60, t0 + 90, t0 + 120, t0 + 180, t0 + 1200, t0 + 1380);
    expect(Reading::V33, v33);
}

TEST_F(FixtureChart, MarksTheMomentAnAlarmAppearsAndCarriesTheBands) {
    const ChartModel model = build(Span::Hour, at(10, 30));
    // The CPU is at 85 at 10:01:30 and still at 86 half a minute later, yet there is one mark: a
    // lasting alarm is marked only when it appears.
    ASSERT_EQ(model.alarms.size(), 1u);
    EXPECT_EQ(model.alarms[0].time, at(10, 1, 30));
    EXPECT_EQ(model.alarms[0].message, "CPU temperature too high");

    const ChartSeries* cpu = seriesOf(model, Reading::CpuTemp);
    ASSERT_TRUE(cpu && cpu->band);
    EXPECT_DOUBLE_EQ(cpu->band->max, 80);
    EXPECT_FALSE(seriesOf(model, Reading::SysTemp)->band);
    const Chart& temps = model.charts[0];
    // The lowest temperature logged is 35, so only the band can pull the lower edge below 10.
    EXPECT_LT(temps.low, 10);  // the band's floor is in view
    EXPECT_GT(temps.high, 86);
}

TEST_F(FixtureChart, TheSpanEndsAtItsRightEdge) {
    const ChartModel model = build(Span::Hour, at(10, 1));
    EXPECT_EQ(model.from, at(9, 1));
    // The sample at 10:01 lies on the right edge and belongs to the span. The one at 10:01:30 is
    // outside, and the alarm with it.
    EXPECT_EQ(drawn(*seriesOf(model, Reading::CpuFan)), "36000=2500 36060=2510 ");
    EXPECT_TRUE(model.alarms.empty());
}

TEST_F(FixtureChart, ThePointerShowsTheNearestSampleButNothingInAGap) {
    const ChartModel model = build(Span::Hour, at(10, 30));
    // 10:01:20 is 20 seconds after the sample of 41 and 10 before that of 85, so 85 is shown.
    const auto values = valuesAt(model, at(10, 1, 20));
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0].reading, Reading::CpuTemp);
    EXPECT_DOUBLE_EQ(values[0].value, 85);
    // 10:12 lies in the pause between 10:03 and 10:20.
    const auto inPause = valuesAt(model, at(10, 12));
    EXPECT_TRUE(inPause.empty());
}

// A week of hourly rows written over eight days: each span holds the rows
// of its own length back from the newest, with their values.
TEST(ChartSpans, EachSpanHoldsTheRowsOfItsLength) {
    test::TempFolder folder;
    std::string text = "Date,Time\r\n";
    for (int hour = 0; hour <= 8 * 24; ++hour) {
        const LocalSeconds t = k20120305 + hour * 3600LL;
        // Turns the day number back into a day of March: hour 0 gives 5 and hour 192 gives 13.
        // This holds only while the rows stay within the month.
        const auto day = static_cast<int>(t / 86400 - 15404 + 5);
        char line[128];
        std::snprintf(line, sizeof line,
                      "2012/03/%02d,%02d:00:00,%d,30,2000,--,3.30,--,12.00,1.20,\r\n", day,
                      hour % 24, hour % 100);
        text += line;
    }
    folder.write("QMV20120305-000.csv", text);
    LogRead read = readHistory(folder.path(), nullptr);
    ASSERT_EQ(read.rows.size(), 8u * 24 + 1);

    struct Case {
        Span span;
        std::size_t points;
    };
    // Both ends of a span count, so hourly rows give one more than the hours: 7 * 24 + 1 = 169 for
    // the week.
    for (const Case& c : {Case{Span::Hour, 2}, Case{Span::Day, 25}, Case{Span::Week, 169}}) {
        ChartInput input;
        input.rows = &read.rows;
        input.span = c.span;
        input.end = newestTime(read.rows);
        const ChartModel model = buildChartModel(input);
        const ChartSeries* cpu = seriesOf(model, Reading::CpuTemp);
        ASSERT_NE(cpu, nullptr);
        ASSERT_EQ(cpu->points.size(), c.points) << spanInfo(c.span).name;
        for (const auto& p : cpu->points) {
            const auto hour = (p.time - k20120305) / 3600;
            // Rows an hour apart make no gaps here, so the limit must follow the period of the log
            // and cannot be a fixed 150 seconds.
            EXPECT_FALSE(p.gap);
            // The value is worked out again from the point's own time, so a shifted row would
            // show: hour 192 must hold 92.
            EXPECT_DOUBLE_EQ(p.value, static_cast<double>(hour % 100));
        }
    }
}

TEST(ChartSpans, NamesAreThoseTheCommandTakes) {
    EXPECT_EQ(spanNamed("hour"), Span::Hour);
    EXPECT_EQ(spanNamed("week"), Span::Week);
    EXPECT_FALSE(spanNamed("month"));
}

}  // namespace
}  // namespace qmv::monitor::history
