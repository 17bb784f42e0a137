// qmv-plot: draws the history charts of data log files into an SVG file,
// without a display. The span ends at the newest line of the logs.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "monitor/history/ChartModel.h"
#include "monitor/history/ChartView.h"
#include "monitor/history/HistorySource.h"
#include "monitor/history/LogFiles.h"
#include "monitor/history/NormalMessages.h"
#include "platform/start/ProgramStart.h"
#include "platform/system/Host.h"
#include "tools/plot/PlotOptions.h"
#include "tools/plot/SvgChart.h"

namespace {

using namespace qmv;
using namespace qmv::monitor::history;

constexpr const char kProgramName[] = "qmv-plot";

// Returns the exit code along with printing the text, so main can report a failure and end in one
// statement.
int fail(const std::string& text) {
    platform::printProgramMessage(kProgramName, text);
    return platform::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed =
        tools::plot::parsePlotOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        platform::printProgramMessage(kProgramName, parsed.error);
        std::fputs(tools::plot::kUsage, stderr);
        return platform::kExitBadUsage;
    }
    // Refers into parsed, which lives until main returns.
    const tools::plot::PlotOptions& options = *parsed.options;

    LogRead read;
    // The logs all add to the same LogRead. One unreadable file ends the run without a chart, and
    // the message names the first of them; skipped lines only cause a note.
    for (const auto& log : options.logs) readLogFile(log, read);
    if (!read.unreadable.empty()) return fail("cannot read " + read.unreadable.front());
    if (read.skippedRows > 0) {
        platform::printProgramMessage(
            kProgramName, std::to_string(read.skippedRows) + " lines skipped: not data log lines");
    }
    if (read.rows.empty()) return fail("no data log lines in the given files");
    // The rows come in the order in which the files were named, so they are put in order of time
    // before the chart model is built.
    sortByTime(read.rows);

    ChartInput input;
    // Only a pointer is stored, so read.rows has to stay in place and unchanged until
    // buildChartModel returns.
    input.rows = &read.rows;
    input.span = options.span;
    input.end = newestTime(read.rows);
    input.normalMessages = normalMessages(platform::Host().programFolder() / "Lang");
    const ChartModel model = buildChartModel(input);
    // The bytes E2 80 93 are an en dash in UTF-8, the encoding that the SVG header declares.
    const std::string title =
        std::string("QMV ORVESTA ") + timeText(model.from) + " \xE2\x80\x93 " + timeText(model.to);
    const std::string svg = tools::plot::svgChart(chartData(model), title);

    if (options.out.empty()) {
        std::cout << svg;
        return std::cout.good() ? 0 : fail("cannot write the standard output");
    }
    std::ofstream out(options.out, std::ios::binary);
    out << svg;
    out.close();
    // Tested after close(), so that one check covers a failed open, a failed write and a failed
    // final flush.
    if (!out) return fail("cannot write " + options.out);
    return 0;
}
