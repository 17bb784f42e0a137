// The chart model as the chart control draws it: a panel per chart with a
// coloured line per reading, its band, the alarm moments as marks and the
// time labels of the span.
#pragma once

#include <array>
#include <string>

#include "monitor/history/ChartModel.h"
#include "platform/ui/Chart.h"

namespace qmv::monitor::history {

// The names the charts show; the window takes them from its language.
struct ChartTexts {
    std::array<std::string, kChartCount> titles{
        "Temperature (\xC2\xB0"
        "C)",
        "Fan Speed (rpm)", "Voltage (V)"};
    std::array<std::string, kReadingCount> readings{"CPU",   "System", "CPU Fan", "System Fan",
                                                    "3.3 V", "5 V",    "12 V",    "VCore"};
};

platform::Color readingColor(Reading reading);

platform::ChartData chartData(const ChartModel& model, const ChartTexts& texts = {});

// "yyyy-mm-dd hh:nn:ss".
std::string timeText(LocalSeconds time);

// What the pointer at a moment shows: the time, then "name value" per reading.
std::string pointerText(const ChartModel& model, LocalSeconds time, const ChartTexts& texts = {});

}  // namespace qmv::monitor::history
