/*
 * Serves the monitor's readings from mapped kernel sensors. detect() must run before read(): it
 * fixes the set of present items, and until then that set is empty and read() yields nothing but
 * default readings. For a present item the temperature, fan and voltage helpers fetch a value and
 * turn it into a good or a failed Reading.
 */
#include "monitor/hardware/KernelSensorPath.h"

#include <algorithm>
#include <cmath>

namespace qmv::monitor {

namespace {

// mapped() converts by number alone, so a reordered enum on either side would silently mix up
// sensors; this stops the build when the count, V5 or Fan1 no longer agree.
static_assert(platform::kMappedReadingCount == kItemCount &&
                  static_cast<int>(platform::MappedReading::V5) == static_cast<int>(Item::V5) &&
                  static_cast<int>(platform::MappedReading::Fan1) == static_cast<int>(Item::Fan1),
              "the mapping's readings are the monitor's items, in the same order");

// Beyond these the kernel's value is no reading; kept inside so it converts.
constexpr double kColdest = -273.0;
constexpr double kHottest = 1000.0;
constexpr double kFastestFan = 1e6;

platform::MappedReading mapped(Item item) {
    return static_cast<platform::MappedReading>(item);
}

}  // namespace

// A fan header with nothing on it reads 0 like a stopped fan; at start that
// is taken as no fan, so an empty header raises no alarm.
ItemSet KernelSensorPath::detect() {
    // Starts from nothing, so a repeated call replaces the earlier result.
    present_ = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const auto item = static_cast<Item>(i);
        const auto v = value(item);
        const bool isFan = item == Item::Fan1 || item == Item::Fan2;
        // The zero test applies to fans alone: a temperature or voltage of 0 still counts as
        // present.
        if (v && !(isFan && *v <= 0)) present_ = static_cast<ItemSet>(present_ | itemBit(item));
    }
    return present_;
}

std::optional<double> KernelSensorPath::value(Item item) {
    return sensors_.read(mapped(item), clock_.monotonicMs());
}

Reading<std::int32_t> KernelSensorPath::temperature(Item item) {
    if (!has(present_, item)) return {};
    const auto v = value(item);
    if (!v) return Reading<std::int32_t>::failed();
    // Clamping comes before rounding so that the result fits the integer: 45.6 gives 46, -3.5
    // gives -4 and 5000 gives 1000.
    return Reading<std::int32_t>::of(
        static_cast<std::int32_t>(std::lround(std::clamp(*v, kColdest, kHottest))));
}

Reading<std::uint32_t> KernelSensorPath::fan(Item item) {
    if (!has(present_, item)) return {};
    const auto v = value(item);
    if (!v) return Reading<std::uint32_t>::failed();
    // Negative values become 0 here, since the result is unsigned.
    return Reading<std::uint32_t>::of(
        static_cast<std::uint32_t>(std::lround(std::clamp(*v, 0.0, kFastestFan))));
}

Reading<float> KernelSensorPath::voltage(Item item) {
    if (!has(present_, item)) return {};
    const auto v = value(item);
    if (!v) return Reading<float>::failed();
    return Reading<float>::of(static_cast<float>(*v));
}

SensorReadings KernelSensorPath::read(SensorGroup group) {
    SensorReadings r;
    switch (group) {
        case SensorGroup::Temperatures:
            r.local = temperature(Item::Local);
            r.cpu = temperature(Item::Cpu);
            r.sys = temperature(Item::Sys);
            break;
        case SensorGroup::Fans:
            r.fan1 = fan(Item::Fan1);
            r.fan2 = fan(Item::Fan2);
            break;
        case SensorGroup::Voltages:
            r.v33 = voltage(Item::V33);
            r.v12 = voltage(Item::V12);
            r.vcore = voltage(Item::Vcore);
            r.v5 = voltage(Item::V5);
            break;
    }
    return r;
}

}  // namespace qmv::monitor
