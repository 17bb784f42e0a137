// What the history charts show for one span: per reading the points of the
// log rows (and the running session's samples) inside the span, with gaps
// where the monitor was not running or a reading failed, the alarm window of
// each reading as a band, and the moments an alarm appeared.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "monitor/history/LogRow.h"
#include "monitor/history/Readings.h"

namespace qmv::monitor::history {

enum class Span : std::uint8_t { Hour, Day, Week };

struct SpanInfo {
    Span span;
    std::string_view name;  // as qmv-plot takes it
    LocalSeconds seconds;
};

inline constexpr std::array<SpanInfo, 3> kSpans{{
    {Span::Hour, "hour", 3600},
    {Span::Day, "day", 86400},
    {Span::Week, "week", 7 * 86400},
}};

const SpanInfo& spanInfo(Span span);
std::optional<Span> spanNamed(std::string_view name);

// A reading's alarm window (its Min and Max in the settings).
struct Band {
    double min = 0;
    double max = 0;
};
using Bands = std::array<std::optional<Band>, kReadingCount>;

struct ChartPoint {
    LocalSeconds time = 0;
    double value = 0;
    bool gap = false;  // the line breaks here; value means nothing
};

struct ChartSeries {
    Reading reading{};
    std::vector<ChartPoint> points;
    std::optional<Band> band;
};

struct Chart {
    ChartKind kind{};
    std::vector<ChartSeries> series;  // only readings the board has
    double low = 0;                   // value range to draw, band included
    double high = 1;
};

struct AlarmMark {
    LocalSeconds time = 0;
    std::string message;
};

struct ChartModel {
    Span span = Span::Hour;
    LocalSeconds from = 0;
    LocalSeconds to = 0;
    std::array<Chart, kChartCount> charts{};
    std::vector<AlarmMark> alarms;
    // Two samples further apart than this have no line between them.
    LocalSeconds gapLimit = 0;
};

struct ChartInput {
    const std::vector<LogRow>* rows = nullptr;  // oldest first
    Span span = Span::Hour;
    LocalSeconds end = 0;  // the right edge of the charts
    Bands bands{};
    // Message-line texts that are no alarm (the status "normal" in each language).
    std::vector<std::string> normalMessages;
};

ChartModel buildChartModel(const ChartInput& input);

// The moment of the newest row; 0 without rows.
LocalSeconds newestTime(const std::vector<LogRow>& rows);

// What the pointer at a moment shows: each series' sample nearest to it, when
// one lies within the gap limit and is no gap.
struct PointerValue {
    Reading reading{};
    double value = 0;
};
std::vector<PointerValue> valuesAt(const ChartModel& model, LocalSeconds time);

}  // namespace qmv::monitor::history
