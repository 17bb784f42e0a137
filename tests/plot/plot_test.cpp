/*
 * Runs the built qmv-plot on logs from the test tree, checking its exit code, its output and the
 * SVG it writes, then tests svgChart directly on a small chart made by hand. The program tests go
 * through plot, and seriesIn reads the series names back from the SVG text. The checks match the
 * chart's markup as text, so a change in the order or spelling of its attributes must be followed
 * here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "tools/plot/PlotOptions.h"
#include "tools/plot/SvgChart.h"

namespace qmv::tools::plot {
namespace {

const std::string kPlot = std::string(QMV_BIN_DIR) + "/qmv-plot";
// The trailing slash lets file names be appended directly, and the bare value serves as a folder
// given in place of a log.
const std::string kLogs = std::string(QMV_SOURCE_DIR) + "/tests/history/logs/";

struct PlotRun {
    int exitCode;
    std::string output;
};

// The exit code is taken first, so that the output is read only once the program has ended.
PlotRun plot(const std::vector<std::string>& arguments) {
    test::ProgramRun run(kPlot, {}, arguments);
    const int code = run.finish();
    return {code, run.output()};
}

// A multiset keeps duplicates, so a series drawn twice fails the comparison instead of merging
// into one name.
std::multiset<std::string> seriesIn(const std::string& svg) {
    std::multiset<std::string> names;
    const std::regex series("class=\"series\" data-series=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), series);
         it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

TEST(QmvPlot, WritesOneSeriesPerReadingTheLogsHoldAndRsvgRendersIt) {
    test::TempFolder folder;
    const auto svg = folder / "history.svg";
    const PlotRun run = plot({"--span", "hour", "--out", svg.string(),
                              kLogs + "QMV20120305-000.csv", kLogs + "QMV20120305-001.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("4 lines skipped"), std::string::npos) << run.output;

    const std::string text = test::readFile(svg);
    // No 5 V on this board.
    EXPECT_EQ(seriesIn(text), (std::multiset<std::string>{"CPU", "System", "CPU Fan", "System Fan",
                                                          "3.3 V", "12 V", "VCore"}));
    // One alarm appeared; the German and English "normal" lines are none.
    const std::regex alarm("class=\"alarm\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), alarm),
                            std::sregex_iterator()),
              1);

    const auto png = folder / "history.png";
    // The quotes keep a path with spaces in one piece for the shell. The test fails, and does not
    // skip, where rsvg-convert is not installed.
    const std::string render = "rsvg-convert -o '" + png.string() + "' '" + svg.string() + "' 2>&1";
    ASSERT_EQ(std::system(render.c_str()), 0);
    EXPECT_EQ(test::readFile(png).substr(0, 4), "\x89PNG");
}

TEST(QmvPlot, RefusesUnreadableInputAndBadOptionsWithAReason) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string says;
    };
    // Exit code 1 goes with input that yields no log data, 2 with a command line that is itself
    // wrong.
    const Case cases[] = {
        {{kLogs + "QMV20000101-000.csv"}, 1, "cannot read"},
        {{kLogs}, 1, "cannot read"},
        {{kLogs + "notes.txt"}, 1, "no data log lines"},
        {{}, 2, "no log file given"},
        {{"--span", "month", kLogs + "QMV20120305-000.csv"}, 2, "unknown span"},
        {{"--out"}, 2, "--out needs"},
        {{"-x", kLogs + "QMV20120305-000.csv"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        const PlotRun run = plot(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(SvgChart, AGapStartsANewPieceOfTheLine) {
    platform::ChartData data;
    data.xFrom = 0;
    data.xTo = 10;
    platform::ChartPanel panel;
    panel.low = 0;
    panel.high = 10;
    panel.lines.push_back(
        {"CPU",
         platform::colors::Red,
         {{1, 1, false}, {2, 2, false}, {3, 0, true}, {5, 5, false}, {6, 6, false}},
         std::nullopt});
    data.panels.push_back(panel);
    const std::string svg = svgChart(data, "t");
    // The match holds iterators into svg, so svg must stay alive and unchanged while found is
    // used. The space before d keeps the pattern from matching the end of a longer attribute name.
    const std::smatch found = [&] {
        std::smatch m;
        std::regex_search(svg, m, std::regex("data-series=\"CPU\"[^>]* d=\"([^\"]*)\""));
        return m;
    }();
    ASSERT_FALSE(found.empty());
    const std::string path = found[1];
    // The points at 1 and 2 form one piece and those at 5 and 6 another, split by the gap flagged
    // at 3: each piece is one M and one L, so two of each.
    EXPECT_EQ(std::count(path.begin(), path.end(), 'M'), 2) << path;
    EXPECT_EQ(std::count(path.begin(), path.end(), 'L'), 2) << path;
    EXPECT_EQ(svg.find("<circle"), std::string::npos);

    // A sample alone between gaps is a dot.
    data.panels[0].lines[0].points.push_back({7, 0, true});
    // The point at 8 follows the gap at 7 and ends the data, so its piece has no second point to
    // draw a line to.
    data.panels[0].lines[0].points.push_back({8, 8, false});
    EXPECT_NE(svgChart(data, "t").find("<circle"), std::string::npos);
}

}  // namespace
}  // namespace qmv::tools::plot
