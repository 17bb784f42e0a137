/*
 * Answers SMBus byte reads and writes for one simulated sensor chip. A read first asks reading()
 * whether the register is an identification byte or a measurement on this chip's map; a
 * measurement comes from its timeline through a sampler built for that one read at the current
 * simulated time. When reading() declines, the byte comes from storage_, which holds what was last
 * written there.
 */
#include "machine/chipsets/DriverSensorChip.h"

#include "machine/chips/SensorEncoding.h"

namespace qmv::machine {

using namespace driver_chip;

namespace {

// The count is the clock divided by the speed, so a faster fan gives a smaller number: 2500 rpm
// gives 1500000 / 2500 = 600, or 0x0258, read as 0x02 and 0x58. Below about 23 rpm the quotient
// outgrows 16 bits, hence the 0xFFFF limit.
uint32_t fanCount(double rpm) {
    // No pulses: the counter reads zero in its high byte.
    return rpm < 1 ? 0 : encoding::clampRound(kFanClock / rpm, 0xFFFF);
}

// One step is 0.008 V times the divider: with 16 it is 0.128 V, so 12 V comes to 93.75 steps
// before conversion to a byte.
uint8_t volts(double v, double divider) {
    return static_cast<uint8_t>(encoding::steps(v, kVoltLsb * divider, 0xFF));
}

}  // namespace

bool DriverSensorChip::reading(uint8_t reg, uint8_t& value, ReadingSampler& sample) const {
    const auto celsius = [&](const Timeline& t) { return encoding::celsius(sample(t)); };
    if (reg == kIdHigh) {
        value = static_cast<uint8_t>(id_ >> 8);
        return true;
    }
    if (reg == kIdLow) {
        value = static_cast<uint8_t>(id_);
        return true;
    }
    if (id_ == kId0410) {
        switch (reg) {
            case 0x1C:
                value = celsius(inputs_.localTemperature);
                return true;
            case 0x14:
                value = celsius(inputs_.cpuTemperature);
                return true;
            case 0x15:
                value = celsius(inputs_.sysTemperature);
                return true;
            case 0x16:
                value = static_cast<uint8_t>(fanCount(sample(inputs_.fan1Rpm)) >> 8);
                return true;
            case 0x17:
                value = static_cast<uint8_t>(fanCount(sample(inputs_.fan1Rpm)));
                return true;
            case 0x18:
                value = static_cast<uint8_t>(fanCount(sample(inputs_.fan2Rpm)) >> 8);
                return true;
            case 0x19:
                value = static_cast<uint8_t>(fanCount(sample(inputs_.fan2Rpm)));
                return true;
            case 0x10:
                value = volts(sample(inputs_.volt3_3), 2);
                return true;
            case 0x12:
                value = volts(sample(inputs_.volt12), 16);
                return true;
            case 0x11:
                value = volts(sample(inputs_.vcore), 1);
                return true;
            default:
                return false;
        }
    }
    if (id_ == kId0707 || id_ == kId0902) {
        switch (reg) {
            case 0x00:
                value = celsius(inputs_.sysTemperature);
                return true;
            case 0x01:
                value = celsius(inputs_.cpuTemperature);
                return true;
            default:
                break;
        }
        if (id_ == kId0902 && (reg == 0xA0 || reg == 0xA1)) {
            const uint32_t count = fanCount(sample(inputs_.fan1Rpm));
            value = static_cast<uint8_t>(reg == 0xA0 ? count >> 8 : count);
            return true;
        }
    }
    return false;
}

bool DriverSensorChip::readByteData(uint8_t command, uint8_t& data) {
    ReadingSampler sample(time_.nowMs());
    if (reading(command, data, sample)) {
        data = sample.registerValue(data);
    } else {
        data = storage_[command];
    }
    return true;
}

bool DriverSensorChip::writeByteData(uint8_t command, uint8_t data) {
    // A write to a reading register is stored too, but reads go on returning the reading.
    storage_[command] = data;
    return true;
}

}  // namespace qmv::machine
