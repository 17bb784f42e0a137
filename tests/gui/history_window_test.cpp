// The history window in a real window (run under xvfb-run): a virtual week
// of monitoring writes the data log, the History item of the main window's
// menu bar opens the charts, and for every span the chart model holds the
// values the log files hold, read here on their own. Time is virtual.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "monitor/engine/DataLogFolder.h"
#include "monitor/history/LogFiles.h"
#include "monitor/shell/HistoryForm.h"
#include "monitor/shell/MainForm.h"
#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkInclude.h"
#include "tests/gui/WindowedMonitorRig.h"
#include "tests/support/FakeSystem.h"

namespace qmv::monitor {
namespace {

using history::LocalSeconds;

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// One value per log line and reading, as the files hold them: the test's own
// reading of the CSV, apart from the one under test.
using CsvValues = std::map<LocalSeconds, std::map<int, double>>;

CsvValues readCsv(const std::filesystem::path& folder, int& files) {
    CsvValues values;
    files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".csv") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        std::getline(in, line);  // heading
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string s; std::getline(fields, s, ',');) f.push_back(s);
            int y, mo, d, h, mi, se;
            char a, b, c, e;
            std::stringstream(f.at(0)) >> y >> a >> mo >> b >> d;
            std::stringstream(f.at(1)) >> h >> c >> mi >> e >> se;
            const LocalSeconds t = *history::localSeconds(y, mo, d, h, mi, se);
            for (int r = 0; r < history::kReadingCount; ++r) {
                const std::string& text = f.at(static_cast<std::size_t>(2 + r));
                if (text != "Err" && text != "--") values[t][r] = std::stod(text);
            }
        }
    }
    return values;
}

class HistoryWindowTest : public WindowedMonitorRig {
  protected:
    // A virtual week of monitoring at one cycle a minute and one log line
    // every ten minutes; a new file each day, the locale's date separator changed on
    // the fourth day, the monitor stopped for three hours on the fifth.
    void monitorAWeek(const std::string& language) {
        folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                     "[Monitor]\nDetect Time=60000\nTemperature Monitor Enable=1\n"
                     "Fan Monitor Enable=1\nVoltage Monitor Enable=1\n"
                     "[Alarm]\nCPU Max=80\nCPU Min=20\nCPU Temperature Alarm Enable=0\n"
                     "[Form]\nLanguage=" +
                         language + "\n[Log]\nEnable=1\nRecord Time=10\nMax Record Time=1\n");
        steps.readSensors = [this](int, SensorGroup) {
            const unsigned n = samples_++;
            SensorReadings r;
            r.cpu = n % 997 >= 500 && n % 997 < 512 ? Reading<int32_t>::failed()
                                                    : Reading<int32_t>::of(40 + n % 50);
            r.sys = Reading<int32_t>::of(30 + n % 7);
            r.fan1 = Reading<uint32_t>::of(2000 + n % 500);
            r.fan2 = Reading<uint32_t>::of(1500 + n % 300);
            r.v33 = Reading<float>::of(3.3f + static_cast<float>(n % 10) * 0.01f);
            r.v12 = Reading<float>::of(12.0f + static_cast<float>(n % 5) * 0.05f);
            r.vcore = Reading<float>::of(1.2f);
            return r;
        };
        main = &root.make<TMainForm>(services, state, settings, tables, steps);
        main->FormCreate();
        app.mainForm = main;
        history = &root.make<THistoryForm>(services, settings, main->sessionSamples());
        main->HistoryForm = history;

        app.runFor(3 * kDay);
        host.dateSep = "-";
        app.runFor(kDay + 6 * kHour);
        main->MonitorTimer->setEnabled(false);
        main->LogTimer->setEnabled(false);
        app.runFor(3 * kHour);
        main->MonitorTimer->setEnabled(true);
        app.runFor(2 * kDay + 15 * kHour);
        main->show();
        app.runFor(100);
    }

    void pickHistoryItem() {
        auto* bar =
            dynamic_cast<Fl_Menu_Bar*>(dynamic_cast<Fl_Window*>(backend.widgetOf(*main))->child(0));
        ASSERT_NE(bar, nullptr);
        const Fl_Menu_Item* item = nullptr;
        for (const Fl_Menu_Item* m = bar->menu(); m != nullptr && m->label() != nullptr;
             m = m->next()) {
            if (m->user_data() == main->HistoryMenu) item = m;
        }
        ASSERT_NE(item, nullptr);
        bar->picked(item);
        app.runFor(100);
    }

    TMainForm* main = nullptr;
    THistoryForm* history = nullptr;
    unsigned samples_ = 0;
};

TEST_F(HistoryWindowTest, TheHistoryItemOpensChartsOfTheValuesTheLogHoldsForEachSpan) {
    monitorAWeek("English");
    int files = 0;
    const CsvValues csv = readCsv(dataLogFolder(host), files);
    EXPECT_GE(files, 7);  // one a day, and the first day may start two
    ASSERT_GT(csv.size(), 980u);
    const LocalSeconds lastLine = csv.rbegin()->first;

    pickHistoryItem();
    ASSERT_TRUE(history->visible());
    ASSERT_TRUE(backend.widgetOf(*history)->visible());
    EXPECT_EQ(history->caption(), "History");
    EXPECT_EQ(history->skippedRows(), 0u);

    for (platform::Button* span :
         {history->HourSpan_cmd, history->DaySpan_cmd, history->WeekSpan_cmd}) {
        backend.widgetOf(*span)->do_callback();
        app.runFor(10);
        const history::ChartModel& model = history->model();
        SCOPED_TRACE(span->name());
        EXPECT_TRUE(span->font().bold);

        std::size_t seriesCount = 0;
        for (std::size_t c = 0; c < history::kChartCount; ++c) {
            const auto& panel = history->History_Chart->data().panels.at(c);
            ASSERT_EQ(panel.lines.size(), model.charts[c].series.size());
            for (std::size_t s = 0; s < model.charts[c].series.size(); ++s) {
                const history::ChartSeries& series = model.charts[c].series[s];
                EXPECT_EQ(panel.lines[s].points.size(), series.points.size());
                const int r = history::readingIndex(series.reading);
                // Every log line in the span is a point with its value...
                std::size_t expected = 0;
                for (auto it = csv.lower_bound(model.from);
                     it != csv.end() && it->first <= std::min(model.to, lastLine); ++it) {
                    if (it->second.count(r) != 0) ++expected;
                }
                std::size_t seen = 0;
                for (const auto& p : series.points) {
                    if (p.gap || p.time > lastLine) continue;
                    ++seen;
                    const auto line = csv.find(p.time);
                    ASSERT_NE(line, csv.end());
                    ASSERT_EQ(line->second.count(r), 1u);
                    EXPECT_NEAR(p.value, line->second.at(r), 1e-9);
                }
                EXPECT_EQ(seen, expected) << readingInfo(series.reading).label;
                ++seriesCount;
            }
        }
        // No 5 V on this board.
        EXPECT_EQ(seriesCount, 7u);
    }

    // The week shows the three hours the monitor was stopped as a gap in
    // every line and a failed reading as a gap in the CPU line. (Alarms stay
    // off: the tray would blink through the whole virtual week.)
    const history::ChartModel& week = history->model();
    for (const auto& chart : week.charts) {
        for (const auto& series : chart.series) {
            const auto gaps = std::count_if(series.points.begin(), series.points.end(),
                                            [](const auto& p) { return p.gap; });
            EXPECT_GE(gaps, series.reading == history::Reading::CpuTemp ? 2 : 1);
        }
    }
    EXPECT_TRUE(week.charts[0].series[0].band.has_value());

    // The pointer over the chart tells the time and the values there.
    auto* chart = backend.widgetOf(*history->History_Chart);
    Fl::e_x = chart->x() + chart->w() / 2;
    Fl::e_y = chart->y() + chart->h() / 2;
    chart->handle(FL_MOVE);
    EXPECT_TRUE(history->History_Chart->pointer().has_value());
    EXPECT_NE(history->Pointer_Lbl->caption().find("CPU "), std::string::npos)
        << history->Pointer_Lbl->caption();

    // Closed, it gives back what it read.
    history->close();
    app.runFor(10);
    EXPECT_FALSE(history->visible());
    EXPECT_EQ(history->rowCount(), 0u);
    EXPECT_TRUE(history->History_Chart->data().panels.empty());
    main->hide();
    app.runFor(100);
}

TEST_F(HistoryWindowTest, TheWindowSpeaksTheLanguageOfTheSettings) {
    monitorAWeek("Deutsch");
    EXPECT_EQ(main->HistoryMenu->caption, "&Verlauf");
    EXPECT_EQ(main->HistoryPopup->caption, "&Verlauf");
    pickHistoryItem();
    ASSERT_TRUE(history->visible());
    EXPECT_EQ(history->caption(), "Verlauf");
    EXPECT_EQ(history->WeekSpan_cmd->caption(), "Woche");
    EXPECT_EQ(history->History_Chart->data().panels.at(1).title,
              "L\xC3\xBC"
              "fterdrehzahl (U/min)");
    history->close();
    main->hide();
    app.runFor(100);
}

}  // namespace
}  // namespace qmv::monitor
