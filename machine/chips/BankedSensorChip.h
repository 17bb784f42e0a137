// The banked sensor chip at SMBus address 0x50. Register 0x00 selects the
// bank; bank 0 holds the readings and the identification 0x50 / 0xC3 at
// 0xFD / 0xFE; bank 1 register 0x1F bit 0 says the CPU diode is connected.
// Readings are sampled from the chip's timelines at the moment of the read.
#pragma once

#include <cstdint>

#include "machine/chips/ReadingSampler.h"
#include "machine/chips/RegisterFaults.h"
#include "machine/chips/SensorInputs.h"
#include "machine/smbus/SmbusSlave.h"
#include "machine/timeline/SimulatedTime.h"
#include "machine/timeline/Timeline.h"

namespace qmv::machine {

namespace banked_chip {
inline constexpr uint8_t kBankSelect = 0x00;
// Bank 0.
inline constexpr uint8_t kSysTemperature = 0x01;
inline constexpr uint8_t kCpuTemperature = 0x06;
inline constexpr uint8_t kVolt3_3 = 0x09;
inline constexpr uint8_t kVcore = 0x0A;
inline constexpr uint8_t kVolt12Part = 0x0D;
inline constexpr uint8_t kVoltLowBits = 0x0F;  // bits 7..6
inline constexpr uint8_t kFan1CountHigh = 0x10;
inline constexpr uint8_t kFan2CountHigh = 0x11;
inline constexpr uint8_t kFanCountLow = 0x13;  // bits 7..3
inline constexpr uint8_t kVendorId = 0xFD;
inline constexpr uint8_t kChipId = 0xFE;
inline constexpr uint8_t kVendorIdValue = 0x50;
inline constexpr uint8_t kChipIdValue = 0xC3;
// Bank 1.
inline constexpr uint8_t kDiodeStatus = 0x1F;
inline constexpr uint8_t kDiodeConnected = 0x01;

inline constexpr uint8_t kBankCount = 2;
inline constexpr double kVolt3_3Lsb = 0.004;
inline constexpr double kVcoreLsb = 0.002;
inline constexpr double kVolt12PartLsb = 0.002 * 16;  // a 1/16 divider in front
inline constexpr double kFanClockCounts = 1350000.0;
inline constexpr uint32_t kFanCountMax = 0xFFF;  // no pulses
inline constexpr uint32_t kTenBitMax = 0x3FF;
}  // namespace banked_chip

struct BankedSensorInputs : SensorInputs {
    bool cpuDiode = true;
};

class BankedSensorChip final : public SmbusSlave {
  public:
    BankedSensorChip(const SimulatedTime& time, BankedSensorInputs inputs, RegisterFaults faults)
        : time_(time), inputs_(std::move(inputs)), faults_(std::move(faults)) {}

    bool writeByteData(uint8_t command, uint8_t data) override;
    bool readByteData(uint8_t command, uint8_t& data) override;
    // Bank 0 selected; the register faults are the board's, not state.
    void reset() override { bank_ = 0; }

    RegisterFaults& faults() { return faults_; }

  private:
    uint8_t registerValue(uint8_t bank, uint8_t reg, ReadingSampler& sample) const;

    const SimulatedTime& time_;
    BankedSensorInputs inputs_;
    RegisterFaults faults_;
    uint8_t bank_ = 0;
};

}  // namespace qmv::machine
