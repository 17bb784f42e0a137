// The ISA hardware monitor behind an index port and a data port (0x295 /
// 0x296 on the boards we know). Register 0x4E selects the bank in bits 0..2
// and keeps its other bits; bank 0 holds the identification 0xC1 at 0x58,
// the voltages at 0x20..0x25 and the system temperature at 0x27.
#pragma once

#include <cstdint>

#include "machine/chips/ReadingSampler.h"
#include "machine/chips/RegisterFaults.h"
#include "machine/chips/SensorInputs.h"
#include "machine/ports/PortDevice.h"
#include "machine/timeline/SimulatedTime.h"
#include "machine/timeline/Timeline.h"

namespace qmv::machine {

namespace isa_monitor {
inline constexpr uint16_t kDefaultIndexPort = 0x295;
inline constexpr uint8_t kBankSelect = 0x4E;  // present in every bank
inline constexpr uint8_t kBankMask = 0x07;
inline constexpr uint8_t kVcore = 0x20;
inline constexpr uint8_t kVolt12 = 0x21;
inline constexpr uint8_t kVolt5 = 0x23;
inline constexpr uint8_t kVolt3_3 = 0x25;
inline constexpr uint8_t kSysTemperature = 0x27;
inline constexpr uint8_t kChipId = 0x58;
inline constexpr uint8_t kChipIdValue = 0xC1;

// Volts per step, and the two steps the divided inputs read low by.
inline constexpr double kLsb = 0.008;
inline constexpr double kVolt12Divider = 16;
inline constexpr double kVolt5Divider = 4.28;
inline constexpr double kVolt3_3Divider = 2;
inline constexpr double kDividedInputOffset = 2;
}  // namespace isa_monitor

struct IsaMonitorInputs : SensorInputs {
    IsaMonitorInputs() { sysTemperature = Timeline::constant(36); }
    uint8_t bankSelect = 0x80;  // bits 3..7 as the firmware left them
    // What bank-0 register 0x58 answers; boards whose sensors sit on the
    // chipset's SMBus carry a monitor that answers something else.
    uint8_t identification = isa_monitor::kChipIdValue;
};

class IsaHardwareMonitor final : public PortDevice {
  public:
    IsaHardwareMonitor(uint16_t indexPort, const SimulatedTime& time, IsaMonitorInputs inputs,
                       RegisterFaults faults)
        : indexPort_(indexPort),
          time_(time),
          inputs_(std::move(inputs)),
          faults_(std::move(faults)),
          bankSelect_(inputs_.bankSelect) {}

    uint16_t indexPort() const { return indexPort_; }
    uint8_t bankSelect() const { return bankSelect_; }
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    void reset() override {
        bankSelect_ = inputs_.bankSelect;
        index_ = 0;
    }

  private:
    uint8_t registerValue(uint8_t bank, uint8_t reg, ReadingSampler& sample) const;

    uint16_t indexPort_;
    const SimulatedTime& time_;
    IsaMonitorInputs inputs_;
    RegisterFaults faults_;
    uint8_t bankSelect_;
    uint8_t index_ = 0;
};

}  // namespace qmv::machine
