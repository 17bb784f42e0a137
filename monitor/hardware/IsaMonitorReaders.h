// Readers of the ISA hardware monitor (chip code 0xC1). The CPU temperature
// of these boards is the low byte of a word the firmware keeps at physical
// address 0x4F0.
#pragma once

#include <cstdint>

#include "monitor/hardware/IsaMonitorAccess.h"
#include "monitor/hardware/PortAccess.h"
#include "monitor/hardware/SensorPath.h"

namespace qmv::monitor {

namespace isa {
inline constexpr uint8_t kVcore = 0x20;
inline constexpr uint8_t kVolt12 = 0x21;
inline constexpr uint8_t kVolt5 = 0x23;
inline constexpr uint8_t kVolt3_3 = 0x25;
inline constexpr uint8_t kSysTemperature = 0x27;
inline constexpr uint8_t kChipId = 0x58;
inline constexpr uint8_t kChipIdValue = 0xC1;
inline constexpr double kLsb = 0.008;
inline constexpr uint32_t kRawOffset = 2;
inline constexpr uint32_t kCpuTemperatureWord = 0x4F0;

// The divider in front of each divided input.
struct VoltageInput {
    uint8_t index;
    double divider;
};
inline constexpr VoltageInput kVoltageInputs[] = {
    {kVolt12, 16.0},
    {kVolt5, 4.28},
    {kVolt3_3, 2.0},
};
}  // namespace isa

class IsaMonitorReaders final : public SensorPath {
  public:
    IsaMonitorReaders(IsaMonitorAccess& isa, PortAccess& ports) : isa_(isa), ports_(ports) {}

    uint8_t bank0Register(uint8_t index) { return isa_.readBank0(index); }
    float vcore();
    // One of the divided inputs 0x21 (12 V), 0x23 (5 V), 0x25 (3.3 V), in
    // whatever bank is selected; 0 for any other index.
    float voltage(uint8_t index);
    // False when the physical read fails.
    bool cpuTemperature(uint32_t& value);

    // No fans on this path.
    SensorReadings read(SensorGroup group) override;

  private:
    IsaMonitorAccess& isa_;
    PortAccess& ports_;
};

}  // namespace qmv::monitor
