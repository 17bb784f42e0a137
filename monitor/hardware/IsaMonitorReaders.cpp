/*
 * Converts ISA monitor registers to volts and degrees, and takes the CPU temperature from physical
 * memory instead of the chip. read() fills one group per call; only the CPU temperature can come
 * back as failed, and the Fans group leaves its fields at their defaults.
 */
#include "monitor/hardware/IsaMonitorReaders.h"

namespace qmv::monitor {

using namespace isa;

float IsaMonitorReaders::vcore() {
    return static_cast<float>(isa_.readBank0(kVcore) * kLsb);
}

float IsaMonitorReaders::voltage(uint8_t index) {
    for (const auto& input : kVoltageInputs) {
        if (input.index != index) continue;
        // The offset is added before scaling: a byte of 92 on the 12 V input gives 94 * 16.0 *
        // 0.008 = 12.032 V.
        const uint32_t raw = isa_.read(index) + kRawOffset;
        return static_cast<float>(raw * input.divider * kLsb);
    }
    return 0.0f;
}

bool IsaMonitorReaders::cpuTemperature(uint32_t& value) {
    uint32_t word = 0;
    if (!ports_.physLong(kCpuTemperatureWord, word)) return false;
    // Drops the upper bytes: a word of 0x1F2D gives 45.
    value = word & 0xFF;
    return true;
}

SensorReadings IsaMonitorReaders::read(SensorGroup group) {
    SensorReadings r;
    switch (group) {
        case SensorGroup::Temperatures: {
            r.local = Reading<int32_t>::of(0);
            uint32_t cpu = 0;
            r.cpu = cpuTemperature(cpu) ? Reading<int32_t>::of(static_cast<int32_t>(cpu))
                                        : Reading<int32_t>::failed();
            r.sys = Reading<int32_t>::of(bank0Register(kSysTemperature));
            break;
        }
        case SensorGroup::Fans:
            break;
        case SensorGroup::Voltages:
            // Vcore first: its bank-0 read leaves bank 0 selected for the others.
            r.vcore = Reading<float>::of(vcore());
            r.v33 = Reading<float>::of(voltage(kVolt3_3));
            r.v12 = Reading<float>::of(voltage(kVolt12));
            r.v5 = Reading<float>::of(voltage(kVolt5));
            break;
    }
    return r;
}

}  // namespace qmv::monitor
