/*
 * Writes a snapshot as metrics text, one family after the other. formatMetrics names a family and
 * then offers its samples to Exposition, which puts the heading before the first sample and
 * formats labels and numbers. Sensor values and limits come first, by kind, followed by the
 * sensors' condition and alarms, the alarm word, the RAID disks if they are monitored, and the
 * time of the cycle. The sensors are walked again for each family because the format wants the
 * samples of a family to stand together.
 */
#include "monitor/metrics/MetricsText.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace qmv::monitor {

namespace {

using Label = std::pair<std::string_view, std::string_view>;

// Label values of the disk states, by DiskAlarmState::current.
constexpr std::string_view kDiskStates[kLastDiskState + 1] = {
    "normal",   "new_drive", "rebuilding", "verifying_rebuild", "unplugged", "wrong_slot_or_error",
    "mismatch", "failed",    "unknown",
};

constexpr std::string_view kDiskNames[kRaidDisks] = {"0", "1"};

// One kind of sensor and the two families it fills: the readings and their alarm limits. The names
// stand without kMetricsPrefix, which Exposition adds.
struct KindFamilies {
    SensorKind kind;
    std::string_view value;
    std::string_view valueHelp;
    std::string_view limit;
    std::string_view limitHelp;
};

// The order here is the order in the output. A kind without a row would still appear under
// sensor_ok and alarm, but its values and limits would not.
constexpr KindFamilies kKinds[] = {
    {SensorKind::Temperature, "temperature_celsius", "Temperature the monitor shows.",
     "temperature_limit_celsius", "Temperature alarm limit (high: at or above, low: below)."},
    {SensorKind::Fan, "fan_speed_rpm", "Fan speed the monitor shows (0: standing still).",
     "fan_speed_limit_rpm", "Fan speed alarm limit (high: at or above, low: below)."},
    {SensorKind::Voltage, "voltage_volts", "Voltage the monitor shows.", "voltage_limit_volts",
     "Voltage alarm limit (high: at or above, low: below)."},
};

void appendNumber(std::string& out, double value) {
    // to_chars would write "nan" and "inf"; the format spells them "NaN", "+Inf" and "-Inf".
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "+Inf" : "-Inf";
        return;
    }
    // to_chars gives the shortest text that reads back as the same double, with a point in any
    // locale: 12.5 becomes "12.5". That takes at most 24 characters, so 32 are enough.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, ec == std::errc{} ? end : text);
}

// Writes families one after the other; a family's HELP and TYPE lines
// appear with its first sample, so a family without samples is left out.
class Exposition {
  public:
    explicit Exposition(std::string& out) : out_(out) {}

    // Writes nothing yet. The name and help are kept as views, so their text must last until the
    // family's final sample.
    void family(std::string_view name, std::string_view help) {
        name_ = name;
        help_ = help;
        headed_ = false;
    }

    void sample(std::initializer_list<Label> labels, double value) {
        if (!headed_) head();
        out_ += kMetricsPrefix;
        out_ += name_;
        if (labels.size() > 0) {
            // The opening brace serves as the first separator and a comma as the later ones,
            // giving {sensor="cpu",limit="high"}. With no labels the braces are left out
            // altogether.
            char separator = '{';
            for (const auto& [label, text] : labels) {
                out_ += separator;
                out_ += label;
                out_ += "=\"";
                appendLabelValue(out_, text);
                out_ += '"';
                separator = ',';
            }
            out_ += '}';
        }
        out_ += ' ';
        appendNumber(out_, value);
        out_ += '\n';
    }

  private:
    // The help text goes out unescaped, so it must not contain a line feed or a backslash. The
    // type is fixed: this class writes gauges only.
    void head() {
        headed_ = true;
        out_ += "# HELP ";
        out_ += kMetricsPrefix;
        out_ += name_;
        out_ += ' ';
        out_ += help_;
        out_ += "\n# TYPE ";
        out_ += kMetricsPrefix;
        out_ += name_;
        out_ += " gauge\n";
    }

    std::string& out_;
    std::string_view name_;
    std::string_view help_;
    bool headed_ = false;
};

double flag(bool on) {
    return on ? 1 : 0;
}

}  // namespace

// Works in one pass over the input, so a backslash added here is not escaped a second time: a"b
// becomes a\"b.
void appendLabelValue(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

std::string_view diskStateName(int state) {
    // A code outside the table shares the text of the table's last entry, so a disk with an odd
    // code still matches one of the listed states.
    return state >= 0 && state <= kLastDiskState ? kDiskStates[state] : "unknown";
}

void formatMetrics(const MetricsSnapshot& snapshot, std::string& out) {
    out.clear();
    Exposition text(out);

    for (const KindFamilies& kind : kKinds) {
        text.family(kind.value, kind.valueHelp);
        for (const SensorMetric& s : snapshot.sensors) {
            // A failed sensor gets no value sample, since its value means nothing; sensor_ok tells
            // of it with a 0.
            if (s.kind == kind.kind && s.ok) text.sample({{"sensor", s.name}}, s.value);
        }
        text.family(kind.limit, kind.limitHelp);
        for (const SensorMetric& s : snapshot.sensors) {
            if (s.kind != kind.kind) continue;
            // Limits are written for a failed sensor too; one that could not be read from the
            // settings is left out.
            if (s.high) text.sample({{"sensor", s.name}, {"limit", "high"}}, *s.high);
            if (s.low) text.sample({{"sensor", s.name}, {"limit", "low"}}, *s.low);
        }
    }

    text.family("sensor_ok", "1 while the sensor gives a reading, 0 while the monitor shows Err.");
    for (const SensorMetric& s : snapshot.sensors) text.sample({{"sensor", s.name}}, flag(s.ok));

    text.family("alarm", "The alarm word's bit for the sensor and limit.");
    for (const SensorMetric& s : snapshot.sensors) {
        text.sample({{"sensor", s.name}, {"limit", "high"}}, flag(s.highAlarm));
        text.sample({{"sensor", s.name}, {"limit", "low"}}, flag(s.lowAlarm));
    }

    text.family("alarm_latched",
                "1 from the alarm's raise until the reading is back inside the window by the "
                "tolerance.");
    for (const SensorMetric& s : snapshot.sensors) {
        if (!s.latched) continue;
        text.sample({{"sensor", s.name}, {"limit", "high"}}, flag(s.highLatched));
        text.sample({{"sensor", s.name}, {"limit", "low"}}, flag(s.lowLatched));
    }

    text.family("alarm_word", "The raised alarms as the monitor keeps them, one bit each.");
    // A 32-bit word fits a double exactly, so no bit is lost on the way through sample.
    text.sample({}, snapshot.alarmWord);

    // While the disks are not monitored their states are 0, which would read as normal, so these
    // families are left out.
    if (snapshot.raidMonitored) {
        // Every state of every disk, 1 for the one it is in: a series per
        // state keeps its identity from cycle to cycle.
        text.family("raid_disk_state", "1 for the state the RAID disk is in, 0 for the others.");
        for (int disk = 0; disk < kRaidDisks; ++disk) {
            const DiskMetric& d = snapshot.disks[static_cast<std::size_t>(disk)];
            for (int state = 0; state <= kLastDiskState; ++state) {
                // Compares names, not codes: code 2 gives 1 for "rebuilding" and 0 for the rest,
                // and a code outside the table sets "unknown".
                text.sample({{"disk", kDiskNames[disk]}, {"state", kDiskStates[state]}},
                            flag(diskStateName(d.state) == kDiskStates[state]));
            }
        }
        text.family("raid_disk_state_code", "RAID disk state code: 0 normal, 1 to 8 an alarm.");
        for (int disk = 0; disk < kRaidDisks; ++disk) {
            const DiskMetric& d = snapshot.disks[static_cast<std::size_t>(disk)];
            // The code goes out as it is, even one that the family above shows as "unknown".
            text.sample({{"disk", kDiskNames[disk]}}, d.state);
        }
        text.family("raid_disk_alarm", "1 while the RAID disk's alarm is raised.");
        for (int disk = 0; disk < kRaidDisks; ++disk) {
            const DiskMetric& d = snapshot.disks[static_cast<std::size_t>(disk)];
            text.sample({{"disk", kDiskNames[disk]}}, flag(d.alarm));
        }
    }

    text.family("last_cycle_timestamp_seconds", "When the last monitor cycle ended, Unix time.");
    // Divided as a double to keep the milliseconds: 1500 becomes 1.5.
    text.sample({}, static_cast<double>(snapshot.cycleWallMs) / 1000.0);
}

}  // namespace qmv::monitor
