#include "machine/chips/BankedSensorChip.h"

#include "machine/chips/SensorEncoding.h"

namespace qmv::machine {

using namespace banked_chip;

namespace {

uint32_t fanCount(double rpm) {
    if (rpm < kFanClockCounts / kFanCountMax) return kFanCountMax;  // too slow to count
    return std::max<uint32_t>(1, encoding::clampRound(kFanClockCounts / rpm, kFanCountMax));
}

}  // namespace

bool BankedSensorChip::writeByteData(uint8_t command, uint8_t data) {
    // Only the bank register is writable; the chip acknowledges and ignores
    // writes to its read-only registers.
    if (command == kBankSelect) bank_ = data;
    return true;
}

bool BankedSensorChip::readByteData(uint8_t command, uint8_t& data) {
    if (command == kBankSelect) {
        data = bank_;
    } else {
        ReadingSampler sample(time_.nowMs());
        data = sample.registerValue(registerValue(bank_, command, sample));
    }
    if (faults_.broken(bank_, command)) data = RegisterFaults::kBrokenValue;
    return true;
}

uint8_t BankedSensorChip::registerValue(uint8_t bank, uint8_t reg, ReadingSampler& sample) const {
    if (bank == 1) {
        return reg == kDiodeStatus && inputs_.cpuDiode ? kDiodeConnected : 0x00;
    }
    if (bank != 0) return 0x00;
    auto tenBit = [](double value, double lsb) { return encoding::steps(value, lsb, kTenBitMax); };
    switch (reg) {
        case kSysTemperature:
            return encoding::celsius(sample(inputs_.sysTemperature));
        case kCpuTemperature:
            return encoding::celsius(sample(inputs_.cpuTemperature));
        case kVolt3_3:
            return static_cast<uint8_t>(tenBit(sample(inputs_.volt3_3), kVolt3_3Lsb) >> 2);
        case kVcore:
            return static_cast<uint8_t>(tenBit(sample(inputs_.vcore), kVcoreLsb) >> 2);
        case kVolt12Part:
            return static_cast<uint8_t>(tenBit(sample(inputs_.volt12), kVolt12PartLsb) >> 2);
        case kVoltLowBits:
            // The three voltages share one low-bits field; it carries the 3.3 V bits.
            return static_cast<uint8_t>((tenBit(sample(inputs_.volt3_3), kVolt3_3Lsb) & 3) << 6);
        case kFan1CountHigh:
            return static_cast<uint8_t>(fanCount(sample(inputs_.fan1Rpm)) >> 5);
        case kFan2CountHigh:
            return static_cast<uint8_t>(fanCount(sample(inputs_.fan2Rpm)) >> 5);
        case kFanCountLow:
            // Shared by both fans as well; it carries the CPU fan's low bits.
            return static_cast<uint8_t>((fanCount(sample(inputs_.fan1Rpm)) & 0x1F) << 3);
        case kVendorId:
            return kVendorIdValue;
        case kChipId:
            return kChipIdValue;
        default:
            return 0x00;
    }
}

}  // namespace qmv::machine
