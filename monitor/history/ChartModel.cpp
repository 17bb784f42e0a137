/*
 * Turns log rows into chart series, value ranges and alarm marks for one span. The gap limit comes
 * from the whole log and is needed before any series is built; fitRange then runs over the
 * finished series. valuesAt reuses the same limit, so the pointer shows no value where the line is
 * broken by a long pause. Rows must be oldest first, because periods, gaps and new alarms are
 * judged against the row before.
 */
#include "monitor/history/ChartModel.h"

#include <algorithm>
#include <cmath>

namespace qmv::monitor::history {

namespace {

// A pause of more than this many regular periods is a gap: the monitor did
// not run, or logging was off. An alarm line between two regular lines keeps
// the periods short, so the regular one is the median.
constexpr double kGapPeriods = 2.5;
// The floor decides alone when regularPeriod returns 0. With a period of 60 s the limit is 2.5 *
// 60 = 150 s.
constexpr LocalSeconds kSmallestGapLimit = 2;
// Room above and below the values, as a share of their range.
constexpr double kRangeMargin = 0.05;

LocalSeconds regularPeriod(const std::vector<LogRow>& rows) {
    std::vector<LocalSeconds> steps;
    steps.reserve(rows.size());
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const LocalSeconds step = rows[i].time - rows[i - 1].time;
        // Rows within the same second or after a clock set back give no positive step and would
        // distort the median.
        if (step > 0) steps.push_back(step);
    }
    if (steps.empty()) return 0;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    // Only the middle element has to be in place, so a full sort is not needed. An even count
    // takes the upper middle: steps 5 and 60 give index 1, which is 60.
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

// The board has a reading when any row shows it (a number or "Err").
std::array<bool, kReadingCount> presentReadings(const std::vector<LogRow>& rows) {
    std::array<bool, kReadingCount> present{};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < kReadingCount; ++i) {
            if (row.cells[i].state != CellState::Absent) present[i] = true;
        }
    }
    return present;
}

// A row without a message counts as normal, whatever the list holds.
bool isNormal(const std::string& message, const std::vector<std::string>& normal) {
    return message.empty() || std::find(normal.begin(), normal.end(), message) != normal.end();
}

void fitRange(Chart& chart) {
    double low = INFINITY;
    double high = -INFINITY;
    auto take = [&](double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    };
    for (const auto& series : chart.series) {
        for (const auto& point : series.points) {
            // Gap points carry the value 0, which would pull the range down to zero.
            if (!point.gap) take(point.value);
        }
        if (series.band) {
            take(series.band->min);
            take(series.band->max);
        }
    }
    // Low is still above high only when the chart had neither a value nor a band.
    if (low > high) {
        low = 0;
        high = 1;
    }
    // A flat line would leave a range of no height. Values all at 50 become 49 to 51, and the
    // margin of 0.1 then makes it 48.9 to 51.1.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    const double margin = (high - low) * kRangeMargin;
    chart.low = low - margin;
    chart.high = high + margin;
}

}  // namespace

const SpanInfo& spanInfo(Span span) {
    // The enum value is the index, so kSpans must list its entries in the order of Span.
    return kSpans[static_cast<std::size_t>(span)];
}

std::optional<Span> spanNamed(std::string_view name) {
    for (const auto& info : kSpans) {
        if (info.name == name) return info.span;
    }
    return std::nullopt;
}

LocalSeconds newestTime(const std::vector<LogRow>& rows) {
    LocalSeconds newest = 0;
    for (const auto& row : rows) newest = std::max(newest, row.time);
    return newest;
}

ChartModel buildChartModel(const ChartInput& input) {
    static const std::vector<LogRow> kNoRows;
    const std::vector<LogRow>& rows = input.rows ? *input.rows : kNoRows;

    ChartModel model;
    model.span = input.span;
    model.to = input.end;
    model.from = input.end - spanInfo(input.span).seconds;
    model.gapLimit = std::max<LocalSeconds>(
        kSmallestGapLimit, static_cast<LocalSeconds>(kGapPeriods * double(regularPeriod(rows))));

    const auto present = presentReadings(rows);
    for (int c = 0; c < kChartCount; ++c) model.charts[std::size_t(c)].kind = ChartKind(c);
    for (const auto& info : kReadings) {
        const auto i = static_cast<std::size_t>(readingIndex(info.reading));
        // Presence is judged over all rows, so a reading seen only outside the span still gets a
        // series, with its band but no points.
        if (!present[i]) continue;
        ChartSeries series;
        series.reading = info.reading;
        series.band = input.bands[i];
        LocalSeconds previous = 0;
        bool first = true;
        for (const auto& row : rows) {
            if (row.time < model.from || row.time > model.to) continue;
            const Cell& cell = row.cells[i];
            // Skipping leaves previous alone, so a long run of absent cells shows as a gap once
            // the reading returns.
            if (cell.state == CellState::Absent) continue;
            // When first is false a point has been stored, so back() is valid. With a limit of
            // 150, samples at 0 and 300 get a gap point at time 0 between them.
            if (!first && row.time - previous > model.gapLimit && !series.points.back().gap) {
                series.points.push_back({previous, 0, true});
            }
            if (cell.state == CellState::Failed) {
                // A run of failed readings shares one gap point.
                if (series.points.empty() || !series.points.back().gap) {
                    series.points.push_back({row.time, 0, true});
                }
            } else {
                series.points.push_back({row.time, cell.value, false});
            }
            previous = row.time;
            first = false;
        }
        model.charts[static_cast<std::size_t>(info.chart)].series.push_back(std::move(series));
    }
    for (auto& chart : model.charts) fitRange(chart);

    // The last message is followed through rows before the span too, so an alarm already showing
    // at the left edge gets no mark. A repeated text is marked once, and again only after a
    // different message came between.
    const std::string* lastMessage = nullptr;
    for (const auto& row : rows) {
        const bool inSpan = row.time >= model.from && row.time <= model.to;
        const bool alarm = !isNormal(row.message, input.normalMessages);
        const bool appeared = !lastMessage || *lastMessage != row.message;
        if (inSpan && alarm && appeared) model.alarms.push_back({row.time, row.message});
        lastMessage = &row.message;
    }
    return model;
}

std::vector<PointerValue> valuesAt(const ChartModel& model, LocalSeconds time) {
    std::vector<PointerValue> values;
    for (const auto& chart : model.charts) {
        for (const auto& series : chart.series) {
            const ChartPoint* nearest = nullptr;
            for (const auto& point : series.points) {
                // On a tie the earlier point stays, so a sample wins over the gap point stored
                // after it with the same time.
                if (!nearest || std::llabs(point.time - time) < std::llabs(nearest->time - time)) {
                    nearest = &point;
                }
            }
            if (nearest && !nearest->gap && std::llabs(nearest->time - time) <= model.gapLimit) {
                values.push_back({series.reading, nearest->value});
            }
        }
    }
    return values;
}

}  // namespace qmv::monitor::history
