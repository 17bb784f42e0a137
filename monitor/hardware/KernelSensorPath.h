// The readers of this computer's kernel sensors (chip code 0x100): the
// mapped readings as the kernel gives them, with no chip's registers in
// between. Temperatures to the whole degree (below zero too), voltages as
// volts, fans in rpm as counted (a stopped fan is 0).
//
// What detection finds is what the run has: a reading with no value then (a
// fan: with no turns) is absent (NoSource, shown "--") for the whole run; one that had a value and
// loses it reads as failed until its chip comes back.
#pragma once

#include <optional>

#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/hardware/SensorPath.h"
#include "platform/clock/Clock.h"
#include "platform/hwmon/SensorMapping.h"

namespace qmv::monitor {

class KernelSensorPath final : public SensorPath {
  public:
    KernelSensorPath(platform::MappedSensors sensors, const platform::Clock& clock)
        : sensors_(std::move(sensors)), clock_(clock) {}

    // Samples every reading once; the ones without a value are absent from now on.
    ItemSet detect();
    ItemSet present() const { return present_; }

    SensorReadings read(SensorGroup group) override;

  private:
    std::optional<double> value(Item item);
    Reading<std::int32_t> temperature(Item item);
    Reading<std::uint32_t> fan(Item item);
    Reading<float> voltage(Item item);

    platform::MappedSensors sensors_;
    const platform::Clock& clock_;
    ItemSet present_ = 0;
};

}  // namespace qmv::monitor
