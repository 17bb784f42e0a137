/*
 * Turns a finished ChartModel into the chart control's data and the text shown for a moment in
 * time. Panels, lines and points keep the model's order, while names and colours are looked up by
 * chart or reading index. The same civil conversion serves the axis labels and the pointer's time,
 * so both show the same clock.
 */
#include "monitor/history/ChartView.h"

#include <chrono>
#include <cstdio>

namespace qmv::monitor::history {

namespace {

struct SpanTicks {
    Span span;
    LocalSeconds step;
    bool withDate;  // a label per day: the date, not the time
};

// The steps give six or seven labels for an hour, eight or nine for a day and seven or eight for a
// week, depending on where the span starts. The first entry is also the fallback of ticksOf.
constexpr SpanTicks kSpanTicks[] = {
    {Span::Hour, 10 * 60, false},
    {Span::Day, 3 * 3600, false},
    {Span::Week, 86400, true},
};

// Colours that stay apart on white and in the tinted bands.
constexpr platform::Color kReadingColors[kReadingCount] = {
    {214, 39, 40},    // CPU
    {31, 119, 180},   // System
    {214, 39, 40},    // CPU fan
    {31, 119, 180},   // System fan
    {255, 127, 14},   // 3.3 V
    {44, 160, 44},    // 5 V
    {148, 103, 189},  // 12 V
    {23, 190, 207},   // Vcore
};

struct Civil {
    int year, month, day, hour, minute, second;
};

// The seconds already count local time from 1970, so no time zone is applied here.
Civil civil(LocalSeconds time) {
    using namespace std::chrono;
    LocalSeconds days = time / 86400;
    LocalSeconds rest = time % 86400;
    // Division truncates toward zero, so times before 1970 need a step back: -1 gives day 0 and
    // rest -1, corrected to day -1 and 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())),
            int(rest / 3600), int(rest / 60 % 60),         int(rest % 60)};
}

std::string tickText(LocalSeconds time, bool withDate) {
    const Civil c = civil(time);
    char text[32];
    if (withDate) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", c.hour, c.minute);
    }
    return text;
}

const SpanTicks& ticksOf(Span span) {
    for (const auto& t : kSpanTicks) {
        if (t.span == span) return t;
    }
    return kSpanTicks[0];
}

std::string valueText(Reading reading, double value) {
    char text[32];
    const bool volts = readingInfo(reading).chart == ChartKind::Voltages;
    std::snprintf(text, sizeof text, volts ? "%.2f" : "%.0f", value);
    return text;
}

}  // namespace

platform::Color readingColor(Reading reading) {
    // The table has no keys, so its order must follow readingIndex.
    return kReadingColors[readingIndex(reading)];
}

std::string timeText(LocalSeconds time) {
    const Civil c = civil(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second);
    return text;
}

platform::ChartData chartData(const ChartModel& model, const ChartTexts& texts) {
    platform::ChartData data;
    data.xFrom = static_cast<double>(model.from);
    data.xTo = static_cast<double>(model.to);
    // Titles are matched to charts by position, so texts.titles must follow the order of
    // ChartKind.
    for (std::size_t c = 0; c < kChartCount; ++c) {
        const Chart& chart = model.charts[c];
        platform::ChartPanel panel;
        panel.title = texts.titles[c];
        panel.low = chart.low;
        panel.high = chart.high;
        for (const auto& series : chart.series) {
            platform::ChartLine line;
            line.name = texts.readings[static_cast<std::size_t>(readingIndex(series.reading))];
            line.color = readingColor(series.reading);
            line.points.reserve(series.points.size());
            for (const auto& p : series.points) {
                line.points.push_back({static_cast<double>(p.time), p.value, p.gap});
            }
            if (series.band) line.band = std::make_pair(series.band->min, series.band->max);
            panel.lines.push_back(std::move(line));
        }
        data.panels.push_back(std::move(panel));
    }
    // The first label is rounded up to a whole step so that it lies inside the span: from 1000
    // with step 600 gives 1599 / 600 * 600 = 1200. Steps of 86400 fall on local midnight.
    const SpanTicks& ticks = ticksOf(model.span);
    // Labels at whole steps of the local time.
    for (LocalSeconds t = (model.from + ticks.step - 1) / ticks.step * ticks.step; t <= model.to;
         t += ticks.step) {
        data.xTicks.push_back({static_cast<double>(t), tickText(t, ticks.withDate)});
    }
    // Marks carry only the time; the alarm's message stays in the model.
    for (const auto& alarm : model.alarms) data.marks.push_back(static_cast<double>(alarm.time));
    return data;
}

std::string pointerText(const ChartModel& model, LocalSeconds time, const ChartTexts& texts) {
    std::string text = timeText(time);
    // Readings without a usable sample near the moment are left out, so the text can be the time
    // alone.
    for (const auto& value : valuesAt(model, time)) {
        text += "   " + texts.readings[static_cast<std::size_t>(readingIndex(value.reading))] +
                " " + valueText(value.reading, value.value);
    }
    return text;
}

}  // namespace qmv::monitor::history
