// What one monitor cycle leaves for a metrics system: the readings as the
// main window shows them, their alarm limits and bits, and the RAID disks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "monitor/raid/DiskAlarms.h"

namespace qmv::monitor {

enum class SensorKind : std::uint8_t { Temperature, Fan, Voltage };

struct SensorMetric {
    std::string_view name;  // the sensor label: "cpu", "fan1", "12v"
    SensorKind kind = SensorKind::Temperature;
    bool ok = true;    // false: the monitor shows "Err", and value means nothing
    double value = 0;  // degrees Celsius, rpm or volts
    // The alarm window: high at or above `high`, low below `low`.
    std::optional<double> high;
    std::optional<double> low;
    // The alarm word's bits: set in the cycle the alarm fires, cleared by
    // the next cycle that raises nothing.
    bool highAlarm = false;
    bool lowAlarm = false;
    // Temperatures and fans: raised and not yet back inside the window by
    // the tolerance.
    bool latched = false;  // the item has latches
    bool highLatched = false;
    bool lowLatched = false;
};

struct DiskMetric {
    int state = 0;  // DiskAlarmState::current: 0 normal, 1 to 8 an alarm state
    bool alarm = false;
};

struct MetricsSnapshot {
    std::int64_t cycleWallMs = 0;  // when the cycle ended, Unix time in ms
    std::uint32_t alarmWord = 0;
    // The items the window shows a reading or "Err" for, in cycle order.
    std::vector<SensorMetric> sensors;
    bool raidMonitored = false;  // the disks below count only then
    std::array<DiskMetric, kRaidDisks> disks{};
};

}  // namespace qmv::monitor
