// Readers of the banked SMBus sensor chip (chip code 0x50): registers to
// °C, rpm and volts. Each returns whether the value is valid and writes it
// through its argument.
#pragma once

#include <cstdint>

#include "monitor/hardware/BankedChipAccess.h"
#include "monitor/hardware/SensorPath.h"

namespace qmv::monitor {

namespace chip50 {
// Bank 0.
inline constexpr uint8_t kSysTemperature = 0x01;
inline constexpr uint8_t kCpuTemperature = 0x06;
inline constexpr uint8_t kVolt3_3 = 0x09;
inline constexpr uint8_t kVcore = 0x0A;
inline constexpr uint8_t kVolt12Part = 0x0D;
inline constexpr uint8_t kVoltLowBits = 0x0F;
inline constexpr uint8_t kFan1CountHigh = 0x10;
inline constexpr uint8_t kFan2CountHigh = 0x11;
inline constexpr uint8_t kFanCountLow = 0x13;
inline constexpr uint8_t kVendorId = 0xFD;
inline constexpr uint8_t kChipId = 0xFE;
inline constexpr uint8_t kVendorIdValue = 0x50;
inline constexpr uint8_t kChipIdValue = 0xC3;
// Bank 1.
inline constexpr uint8_t kDiodeStatus = 0x1F;
inline constexpr uint8_t kDiodeConnected = 0x01;

inline constexpr uint32_t kFanNoPulses = 0xFFF;
inline constexpr uint32_t kFanClockCounts = 1350000;
inline constexpr double kVolt3_3Lsb = 0.004;
inline constexpr double kVcoreLsb = 0.002;
inline constexpr double kVolt12PartLsb = 0.002;
inline constexpr float kVolt12Divider = 16.0f;
}  // namespace chip50

class BankedChipReaders final : public SensorPath {
  public:
    explicit BankedChipReaders(BankedChipAccess& chip) : chip_(chip) {}

    // Fails, leaving value alone, when no CPU diode is connected.
    bool cpuTemperature(uint32_t& value);
    bool sysTemperature(uint32_t& value);
    // Fails with 0 rpm when the count is 0 (a count of 0xFFF, no pulses, reads as 0).
    bool fan1Speed(uint32_t& rpm);
    bool fan2Speed(uint32_t& rpm);
    bool volt3_3(float& volts);
    bool vcore(float& volts);
    // The 12 V input behind its 1/16 divider; the monitor multiplies by 16.
    bool volt12Part(float& volts);

    // The CPU temperature keeps its last value while the diode is missing.
    SensorReadings read(SensorGroup group) override;

  private:
    bool fanSpeed(uint8_t countHighRegister, uint32_t& rpm);
    float tenBitVolts(uint8_t highRegister, double lsb);

    BankedChipAccess& chip_;
    uint32_t cpuTemperature_ = 0;
};

}  // namespace qmv::monitor
