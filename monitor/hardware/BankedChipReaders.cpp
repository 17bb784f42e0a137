/*
 * Turns the banked chip's raw register bytes into degrees, rpm and volts. read() serves one sensor
 * group per call through the small readers and fills just that group's fields of a fresh
 * SensorReadings. The one value kept between calls is the last CPU temperature; the rest is read
 * from the chip each time.
 */
#include "monitor/hardware/BankedChipReaders.h"

namespace qmv::monitor {

using namespace chip50;

bool BankedChipReaders::cpuTemperature(uint32_t& value) {
    if ((chip_.read(1, kDiodeStatus) & kDiodeConnected) == 0) return false;
    value = chip_.read(0, kCpuTemperature);
    return true;
}

bool BankedChipReaders::sysTemperature(uint32_t& value) {
    value = chip_.read(0, kSysTemperature);
    return true;
}

bool BankedChipReaders::fanSpeed(uint8_t countHighRegister, uint32_t& rpm) {
    // The low five bits of the count sit in bits 3 to 7 of kFanCountLow, and rpm falls as the
    // count rises. Bytes 0x20 and 0x18 give 32 * 32 + 3 = 1027, so 1350000 / 1027 = 1314 rpm,
    // fraction dropped.
    const uint32_t high = chip_.read(0, countHighRegister);
    const uint32_t low = (chip_.read(0, kFanCountLow) >> 3) & 0x1F;
    uint32_t count = high * 32 + low;
    if (count == kFanNoPulses) count = 0;
    // Covers the no-pulses case as well and keeps the division below from dividing by zero.
    if (count == 0) {
        rpm = 0;
        return false;
    }
    rpm = kFanClockCounts / count;
    return true;
}

bool BankedChipReaders::fan1Speed(uint32_t& rpm) {
    return fanSpeed(kFan1CountHigh, rpm);
}

bool BankedChipReaders::fan2Speed(uint32_t& rpm) {
    return fanSpeed(kFan2CountHigh, rpm);
}

float BankedChipReaders::tenBitVolts(uint8_t highRegister, double lsb) {
    // Bits 6 and 7 of kVoltLowBits extend the high byte to ten bits: 0xCE and 0x40 give 206 * 4 +
    // 1 = 825, which at 0.004 V per step is 3.3 V.
    const uint32_t high = chip_.read(0, highRegister);
    const uint32_t low = (chip_.read(0, kVoltLowBits) >> 6) & 3;
    return static_cast<float>((high * 4 + low) * lsb);
}

bool BankedChipReaders::volt3_3(float& volts) {
    volts = tenBitVolts(kVolt3_3, kVolt3_3Lsb);
    return true;
}

bool BankedChipReaders::vcore(float& volts) {
    volts = tenBitVolts(kVcore, kVcoreLsb);
    return true;
}

bool BankedChipReaders::volt12Part(float& volts) {
    volts = tenBitVolts(kVolt12Part, kVolt12PartLsb);
    return true;
}

SensorReadings BankedChipReaders::read(SensorGroup group) {
    SensorReadings r;
    uint32_t value = 0;
    float volts = 0;
    switch (group) {
        case SensorGroup::Temperatures:
            r.local = Reading<int32_t>::of(0);  // this chip has no local sensor
            // The member itself is passed, so a missing diode leaves the previous temperature in
            // place, or 0 before the first good one.
            cpuTemperature(cpuTemperature_);
            r.cpu = Reading<int32_t>::of(static_cast<int32_t>(cpuTemperature_));
            sysTemperature(value);
            r.sys = Reading<int32_t>::of(static_cast<int32_t>(value));
            break;
        case SensorGroup::Fans:
            // A fan without a count reads 0 rpm; the monitor shows that, not an error.
            fan1Speed(value);
            r.fan1 = Reading<uint32_t>::of(value);
            fan2Speed(value);
            r.fan2 = Reading<uint32_t>::of(value);
            break;
        case SensorGroup::Voltages:
            volt3_3(volts);
            r.v33 = Reading<float>::of(volts);
            volt12Part(volts);
            r.v12 = Reading<float>::of(volts * kVolt12Divider);
            vcore(volts);
            r.vcore = Reading<float>::of(volts);
            break;
    }
    return r;
}

}  // namespace qmv::monitor
