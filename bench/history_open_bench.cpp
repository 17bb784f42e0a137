// Opening the history: a week of data log files at "Record Time" 1 minute
// (about 10,000 rows in seven files) read back and turned into the week's
// charts. The window does this every time it opens.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "monitor/history/ChartModel.h"
#include "monitor/history/HistorySource.h"

namespace {

using namespace qmv::monitor::history;

// The constructor writes the log files and the destructor deletes them, so the folder is there
// just as long as the object lives.
class WeekOfLogs {
  public:
    WeekOfLogs() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qmv-history-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the writable buffer of a string of its
        // own.
        folder_ = mkdtemp(pattern.data());
        for (int day = 0; day < 7; ++day) {
            char name[32];
            // Day 0 gives QMV20120305-000.csv and day 6 gives QMV20120311-000.csv.
            std::snprintf(name, sizeof name, "QMV201203%02d-000.csv", 5 + day);
            std::ofstream out(folder_ / name, std::ios::binary);
            out << "Date,Time,CPU Temperature,System Temperature,CPU Fan,System Fan,3.3 V,5 V,"
                   "12 V,Vcore,Message\r\n";
            // 1440 rows a file, 10080 over the seven.
            for (int minute = 0; minute < 24 * 60; ++minute) {
                char line[160];
                // The remainders make the readings vary but repeat exactly from run to run. Minute
                // 75 is 01:15:00 with 55 and 35 degrees, fans at 2475 and 1875, then 3.35, 12.15
                // and 1.00 V. The 5 V column holds "--" in every row.
                std::snprintf(line, sizeof line,
                              "2012/03/%02d,%02d:%02d:00,%d,%d,%d,%d,3.%02d,--,12.%02d,1.%02d,"
                              "System status normal\r\n",
                              5 + day, minute / 60, minute % 60, 40 + minute % 20, 35 + minute % 5,
                              2400 + minute % 300, 1800 + minute % 100, minute % 40, minute % 30,
                              minute % 25);
                out << line;
            }
        }
    }
    ~WeekOfLogs() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would delete the same folder a second time.
    WeekOfLogs(const WeekOfLogs&) = delete;
    WeekOfLogs& operator=(const WeekOfLogs&) = delete;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

void OpenWeekOfLogs(benchmark::State& state) {
    const WeekOfLogs logs;
    std::size_t rows = 0;
    for (auto _ : state) {
        LogRead read = readHistory(logs.folder(), nullptr);
        ChartInput input;
        // Only a pointer is passed, so read must outlive the building of the model.
        input.rows = &read.rows;
        input.span = Span::Week;
        input.end = newestTime(read.rows);
        input.normalMessages = {"System status normal"};
        const ChartModel model = buildChartModel(input);
        rows = read.rows.size();
        benchmark::DoNotOptimize(model.charts[0].series.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(OpenWeekOfLogs)->Unit(benchmark::kMillisecond);

}  // namespace
