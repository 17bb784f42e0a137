// The readings a data log line carries, in the order of its fields, and the
// chart each one is drawn in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qmv::monitor::history {

enum class Reading : std::uint8_t { CpuTemp, SysTemp, CpuFan, SysFan, V33, V5, V12, Vcore };
inline constexpr int kReadingCount = 8;

enum class ChartKind : std::uint8_t { Temperatures, Fans, Voltages };
inline constexpr int kChartCount = 3;

struct ReadingInfo {
    Reading reading;
    ChartKind chart;
    std::string_view label;  // legend and pointer text; the same in every language
    std::string_view unit;
};

// Fields 3 to 10 of a log line, in this order.
inline constexpr std::array<ReadingInfo, kReadingCount> kReadings{{
    {Reading::CpuTemp, ChartKind::Temperatures, "CPU",
     "\xC2\xB0"
     "C"},
    {Reading::SysTemp, ChartKind::Temperatures, "System",
     "\xC2\xB0"
     "C"},
    {Reading::CpuFan, ChartKind::Fans, "CPU fan", "rpm"},
    {Reading::SysFan, ChartKind::Fans, "System fan", "rpm"},
    {Reading::V33, ChartKind::Voltages, "3.3 V", "V"},
    {Reading::V5, ChartKind::Voltages, "5 V", "V"},
    {Reading::V12, ChartKind::Voltages, "12 V", "V"},
    {Reading::Vcore, ChartKind::Voltages, "Vcore", "V"},
}};

inline constexpr int readingIndex(Reading r) {
    return static_cast<int>(r);
}

inline constexpr const ReadingInfo& readingInfo(Reading r) {
    return kReadings[static_cast<std::size_t>(readingIndex(r))];
}

}  // namespace qmv::monitor::history
