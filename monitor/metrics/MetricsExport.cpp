/*
 * Gathers what a monitor cycle left behind and hands it on as the metrics file. Readings come from
 * the captions of the form's labels, limits from the settings, alarm bits and latches from the
 * alarm state, and disk states from a callback. cycleDone runs the three steps in order: take
 * fills the snapshot, formatMetrics turns it into text, and the file is replaced with that text.
 * The snapshot and the text are members used again in the next cycle, so take has to overwrite
 * whatever the last one left.
 */
#include "monitor/metrics/MetricsExport.h"

#include <charconv>

#include "monitor/engine/MonitorItems.h"
#include "monitor/engine/ShownStatus.h"
#include "monitor/engine/VoltageLimit.h"
#include "monitor/metrics/MetricsText.h"

namespace qmv::monitor {

namespace {

// Sensor label values by item.
constexpr std::string_view kSensorNames[kItemCount] = {
    "local", "cpu", "system", "fan1", "fan2", "3.3v", "12v", "vcore", "5v",
};

// A shown caption as a metric: an absent reading has no sample; a failed
// sensor ("Err"), or a caption that is no number, is not ok.
bool fromCaption(const std::string& caption, SensorMetric& metric) {
    const ShownStatus status = shownStatus(caption);
    if (status == ShownStatus::Absent) return false;
    const char* end = caption.data() + caption.size();
    const auto [stop, ec] = std::from_chars(caption.data(), end, metric.value);
    // The whole caption must be a number: "12.5 V" stores 12.5 but stops at the space and is not
    // ok, so value counts only together with ok.
    metric.ok = status == ShownStatus::Ok && ec == std::errc{} && stop == end;
    return true;
}

// Fills what the three kinds have in common. The name is looked up by itemIndex, so kSensorNames
// must keep the order of the items. Limits and latches are left to the caller.
SensorMetric metricFor(const ItemInfo& info, SensorKind kind, const AlarmState& alarms) {
    SensorMetric m;
    m.name = kSensorNames[itemIndex(info.item)];
    m.kind = kind;
    m.highAlarm = alarms.bit(info.highBit);
    m.lowAlarm = alarms.bit(info.lowBit);
    return m;
}

}  // namespace

// The form, settings, states and clock are kept by reference and must outlive this object. Without
// a disk source the RAID disks count as not monitored.
MetricsExport::MetricsExport(std::filesystem::path file, const TMainFormDesign& form,
                             const AppSettings& settings, const ProcessState& state,
                             const AlarmState& alarms, const platform::Clock& clock,
                             DiskStateSource disks)
    : form_(form),
      settings_(settings),
      state_(state),
      alarms_(alarms),
      clock_(clock),
      disks_(std::move(disks)),
      file_(std::move(file)) {
    snapshot_.sensors.reserve(kItemCount);
}

void MetricsExport::take(MetricsSnapshot& s) const {
    s.cycleWallMs = clock_.wallMs();
    s.alarmWord = alarms_.AlarmWord;
    // clear() keeps the capacity reserved in the constructor.
    s.sensors.clear();

    auto counted = [&](std::span<const CountedItem> items, bool monitored, SensorKind kind) {
        if (!monitored) return;
        for (const CountedItem& item : items) {
            // Tested before the caption, so whatever that label shows is not exported for a chip
            // without the sensor.
            if (item.info.item == Item::Local && !hasLocalSensor(state_.ChipCode)) continue;
            SensorMetric m = metricFor(item.info, kind, alarms_);
            if (!fromCaption((form_.*item.info.label)->caption(), m)) continue;
            m.high = settings_.*item.max;
            m.low = settings_.*item.min;
            const auto n = static_cast<std::size_t>(itemIndex(item.info.item));
            // Voltages never get this flag, which keeps them out of the alarm_latched family.
            m.latched = true;
            m.highLatched = alarms_.HighLatch[n];
            m.lowLatched = alarms_.LowLatch[n];
            s.sensors.push_back(m);
        }
    };
    counted(temperatureItems(), settings_.TemperatureMonitorEnable, SensorKind::Temperature);
    counted(fanItems(), settings_.FanMonitorEnable, SensorKind::Fan);
    if (settings_.VoltageMonitorEnable) {
        for (const VoltageItem& item : voltageItems()) {
            SensorMetric m = metricFor(item.info, SensorKind::Voltage, alarms_);
            if (!fromCaption((form_.*item.info.label)->caption(), m)) continue;
            // A limit that is not a number stops the cycle before this; left out.
            if (auto high = parseVoltageLimit(settings_.*item.max, settings_.LocaleDecimal))
                m.high = *high;
            if (auto low = parseVoltageLimit(settings_.*item.min, settings_.LocaleDecimal))
                m.low = *low;
            s.sensors.push_back(m);
        }
    }

    std::array<int, kRaidDisks> states{};
    // Calling an empty std::function throws, so disks_ itself is tested first.
    s.raidMonitored = disks_ && disks_(states);
    for (int disk = 0; disk < kRaidDisks; ++disk) {
        const auto n = static_cast<std::size_t>(disk);
        // Writes 0 while nothing is monitored, so that no state of an earlier cycle stays in the
        // snapshot.
        s.disks[n].state = s.raidMonitored ? states[n] : 0;
        s.disks[n].alarm = alarms_.bit(disk == 0 ? alarm_bit::RaidDisk0 : alarm_bit::RaidDisk1);
    }
}

void MetricsExport::cycleDone() {
    take(snapshot_);
    formatMetrics(snapshot_, text_);
    // The result can be ignored: MetricsFile reports a failure itself, and the next cycle writes
    // again.
    file_.write(text_);
}

}  // namespace qmv::monitor
