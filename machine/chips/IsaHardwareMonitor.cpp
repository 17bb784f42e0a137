/*
 * Answers port reads and writes for an indexed monitor chip. A write to the index port picks a
 * register, and later accesses to the other port reach that register in the bank held in
 * bankSelect_. Measurements are encoded from the timelines at the moment of the read.
 */
#include "machine/chips/IsaHardwareMonitor.h"

#include "machine/chips/SensorEncoding.h"

namespace qmv::machine {

using namespace isa_monitor;

uint8_t IsaHardwareMonitor::readPort(uint16_t port) {
    if (port == indexPort_) return index_;
    const uint8_t bank = bankSelect_ & kBankMask;
    // Tested before the bank register, so a fault can hide that one too, while writes to it still
    // take effect.
    if (faults_.broken(bank, index_)) return RegisterFaults::kBrokenValue;
    if (index_ == kBankSelect) return bankSelect_;
    ReadingSampler sample(time_.nowMs());
    return sample.registerValue(registerValue(bank, index_, sample));
}

void IsaHardwareMonitor::writePort(uint16_t port, uint8_t value) {
    if (port == indexPort_) {
        index_ = value;
    } else if (index_ == kBankSelect) {
        bankSelect_ = value;
    }
    // The measurement registers are read-only.
}

uint8_t IsaHardwareMonitor::registerValue(uint8_t bank, uint8_t reg, ReadingSampler& sample) const {
    if (bank != 0) return 0x00;
    // With the divider of 16 a step is 0.128 V, so 12 V makes 93.75 steps before the offset.
    auto divided = [](double volts, double divider) {
        return static_cast<uint8_t>(
            encoding::steps(volts, kLsb * divider, 0xFF, kDividedInputOffset));
    };
    switch (reg) {
        case kVcore:
            return static_cast<uint8_t>(encoding::steps(sample(inputs_.vcore), kLsb, 0xFF));
        case kVolt12:
            return divided(sample(inputs_.volt12), kVolt12Divider);
        case kVolt5:
            return divided(sample(inputs_.volt5), kVolt5Divider);
        case kVolt3_3:
            return divided(sample(inputs_.volt3_3), kVolt3_3Divider);
        case kSysTemperature:
            return encoding::celsius(sample(inputs_.sysTemperature));
        case kChipId:
            return inputs_.identification;
        default:
            return 0x00;
    }
}

}  // namespace qmv::machine
