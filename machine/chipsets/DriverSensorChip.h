// The SMBus sensor chips the bus-driver path reads: identification in
// registers 0x5A (high) / 0x5B (low), readings in the registers of each
// chip's map, sampled from timelines at the moment of the read. Other
// registers are plain storage, so writes read back.
#pragma once

#include <array>
#include <cstdint>

#include "machine/chips/ReadingSampler.h"
#include "machine/chips/SensorInputs.h"
#include "machine/smbus/SmbusSlave.h"
#include "machine/timeline/SimulatedTime.h"
#include "machine/timeline/Timeline.h"

namespace qmv::machine {

namespace driver_chip {
inline constexpr uint8_t kIdHigh = 0x5A;
inline constexpr uint8_t kIdLow = 0x5B;
inline constexpr uint16_t kId0410 = 0x0410;
inline constexpr uint16_t kId0707 = 0x0707;
inline constexpr uint16_t kId0902 = 0x0902;
inline constexpr double kVoltLsb = 0.008;
inline constexpr double kFanClock = 1500000.0;
}  // namespace driver_chip

struct DriverChipInputs : SensorInputs {
    DriverChipInputs() {
        fan1Rpm = Timeline::constant(2500);
        fan2Rpm = Timeline::constant(1875);
    }
};

class DriverSensorChip final : public SmbusSlave {
  public:
    // identification: 0x0410, 0x0707 or 0x0902 (any other value is answered
    // as given, with no readings: a chip the monitor does not know).
    DriverSensorChip(const SimulatedTime& time, uint16_t identification, DriverChipInputs inputs)
        : time_(time), id_(identification), inputs_(std::move(inputs)) {}

    bool writeByteData(uint8_t command, uint8_t data) override;
    bool readByteData(uint8_t command, uint8_t& data) override;
    // The readings follow the clock; the storage registers come up zero.
    void reset() override { storage_ = {}; }

    uint16_t identification() const { return id_; }

  private:
    // False when the register holds no reading.
    bool reading(uint8_t reg, uint8_t& value, ReadingSampler& sample) const;

    const SimulatedTime& time_;
    uint16_t id_;
    DriverChipInputs inputs_;
    std::array<uint8_t, 256> storage_{};
};

}  // namespace qmv::machine
