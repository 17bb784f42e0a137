// qmv-plot's command line: [--span hour|day|week] [--out FILE] LOG.csv...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "monitor/history/ChartModel.h"

namespace qmv::tools::plot {

struct PlotOptions {
    monitor::history::Span span = monitor::history::Span::Day;
    std::string out;  // empty: standard output
    std::vector<std::string> logs;
};

// The options, or the error text that explains the usage.
struct ParsedOptions {
    std::optional<PlotOptions> options;
    std::string error;
};

ParsedOptions parsePlotOptions(const std::vector<std::string>& arguments);

inline constexpr const char kUsage[] =
    "usage: qmv-plot [--span hour|day|week] [--out FILE] LOG.csv...\n";

}  // namespace qmv::tools::plot
