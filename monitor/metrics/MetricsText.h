// The snapshot in the text exposition format a metrics scraper reads
// (version 0.0.4): a HELP and a TYPE line per family, then its samples.
#pragma once

#include <string>
#include <string_view>

#include "monitor/metrics/MetricsSnapshot.h"

namespace qmv::monitor {

inline constexpr char kMetricsPrefix[] = "qmv_orvesta_";

// Replaces out with the snapshot's text; out keeps its capacity from cycle
// to cycle.
void formatMetrics(const MetricsSnapshot& snapshot, std::string& out);

// Appends a label value with backslash, double quote and line feed escaped.
void appendLabelValue(std::string& out, std::string_view value);

// The label value of a disk state (DiskAlarmState::current).
std::string_view diskStateName(int state);

}  // namespace qmv::monitor
