// A physical value (°C, rpm, volts) as a function of simulated time: a sum
// of terms written in the machine description, for example
//
//   sine 48 10 420 + noise 0.6 11 + spikes 35 900 9
//
// Terms: a bare number; "ramp FROM TO SECONDS" (then holds TO);
// "sine MEAN AMPLITUDE PERIOD"; "steps SECONDS V1 V2 ..." (cycles);
// "spikes HEIGHT EVERY WIDTH" (adds HEIGHT during the last WIDTH seconds of
// every EVERY seconds); "noise AMPLITUDE SEED" (uniform, a new draw each
// second, the same draw for the same second and seed).
//
// Live terms read this computer's own sensors from the kernel (sysfs, below
// QMV_SYSFS_ROOT) at the moment the value is sampled:
// "hwmon NAME ATTRIBUTE" is an attribute of the hardware-monitoring chip
// whose name file says NAME (wildcards * and ? allowed): tempN_input in °C,
// fanN_input in rpm, inN_input in volts; "thermal TYPE" is the temperature
// of the thermal zone of that type. Either may end in "scale FACTOR" (a
// voltage divider). "mapped READING" is a reading of this computer's sensor
// mapping (platform/hwmon/SensorMapping.h: cpu, system, fan1, fan2, 3.3v,
// 12v, vcore, 5v, local) as the monitor reads it. Alternatives are joined by "|" and the first that
// has a value wins; "|" binds closer than "+":
//
//   hwmon coretemp temp1_input | hwmon k10temp temp1_input | thermal x86_pkg_temp
//   hwmon nct67* in1_input scale 12 + 0.05
//
// A term none of whose alternatives has a value leaves the whole timeline
// without a value at that moment: at() answers NaN, and a chip model reads
// that as a failed sensor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmv::platform {
class KernelSensor;
class SensorSource;
}  // namespace qmv::platform

namespace qmv::machine {

class Timeline {
  public:
    Timeline() = default;
    static Timeline constant(double value);
    // Null with a reason in error when the text is not a timeline.
    static std::optional<Timeline> parse(const std::string& text, std::string& error);

    // The value at ms; NaN when a live term has no value now.
    double at(int64_t ms) const;
    static bool hasValue(double value);
    // Whether any term reads this computer's sensors.
    bool live() const;

  private:
    enum class Kind { Constant, Ramp, Sine, Steps, Spikes, Noise, Live };
    struct Term {
        Kind kind = Kind::Constant;
        std::vector<double> args;                        // Live: the scale
        std::shared_ptr<platform::KernelSensor> sensor;  // Live only: hwmon, thermal
        std::shared_ptr<platform::SensorSource> mapped;  // Live only: mapped
    };
    // One addend: its alternatives, the first with a value counts.
    using Choices = std::vector<Term>;
    static std::optional<Term> parseTerm(const std::string& text, std::string& error);
    static std::optional<Term> parseLive(const std::vector<std::string>& words, std::string& error);
    static std::optional<Term> parseMapped(const std::vector<std::string>& words,
                                           std::string& error);
    static double termAt(const Term& term, int64_t ms);

    std::vector<Choices> addends_;
};

}  // namespace qmv::machine
