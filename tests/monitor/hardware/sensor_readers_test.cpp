// The readers of the banked SMBus chip (0x50) and the ISA monitor (0xC1):
// exact conversions of the registers the models hold.
#include <gtest/gtest.h>

#include "monitor/hardware/BankedChipReaders.h"
#include "monitor/hardware/IsaMonitorReaders.h"
#include "tests/monitor/hardware/HardwareRig.h"

namespace qmv::monitor {
namespace {

using test::HardwareRig;

// Checks the arithmetic from raw register bytes to RPM, volts and degrees for both chips, and what
// the readers report when a source fails or does not exist. BankedBench stacks the layers, each
// built on the one before, so the order of its members matters. Its set puts bytes straight into
// the model, past the bus and the bank selection, and the readers then fetch them the long way.
// The ISA tests feed voltages to the model instead and expect them back.
struct BankedBench {
    HardwareRig rig;
    SmbusPortHost host{rig.access, rig.clock};
    BankedChipAccess chip{host, 0x50};
    BankedChipReaders readers{chip};

    void set(uint8_t bank, uint8_t reg, uint8_t value) { rig.chip.registers[{bank, reg}] = value; }
};

TEST(BankedChipReaders, FanCountsToRpm) {
    struct Case {
        uint8_t high, low13;
        uint32_t rpm;
        bool ok;
    };
    // The count is high * 32 plus the top five bits of the low byte, and the speed is 1350000 /
    // count, cut to a whole number: 1350000 / 517 gives 2611. A count of 0 or 0xFFF is refused,
    // but two failed bytes make 8191 and pass as 164 RPM.
    const Case cases[] = {
        {0x7F, 0xF8, 0, false},    // count 0xFFF: no pulses
        {0x00, 0x00, 0, false},    // count 0
        {0x10, 0x28, 2611, true},  // 0x10 * 32 + 5 = 517
        {0x00, 0x08, 1350000, true},
        {0xFF, 0xFF, 164, true},  // both registers failed: 0xFF * 32 + 31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.high) << " " << int(c.low13));
        BankedBench b;
        b.set(0, 0x10, c.high);
        b.set(0, 0x11, c.high);
        // Both fans take their low bits from this one register, so equal high bytes have to give
        // equal speeds.
        b.set(0, 0x13, c.low13);
        // Starts away from 0 to show that a refused count still writes 0 to the result.
        uint32_t rpm1 = 99;
        uint32_t rpm2 = 99;
        EXPECT_EQ(b.readers.fan1Speed(rpm1), c.ok);
        EXPECT_EQ(b.readers.fan2Speed(rpm2), c.ok);
        EXPECT_EQ(rpm1, c.rpm);
        EXPECT_EQ(rpm2, c.rpm);
    }
}

TEST(BankedChipReaders, VoltagesUseTheSharedLowBits) {
    struct Case {
        uint8_t high, low0F;
        float v3_3, vcore, v12part;
    };
    // The ten-bit value is high * 4 plus the top two bits of register 0x0F, at 2 mV a step, or 4
    // mV for 3.3 V. 0xCE with 0xC0 is 206 * 4 + 3 = 827, which gives 1.654 V and 3.308 V.
    const Case cases[] = {
        {0xCE, 0x00, 3.296f, 1.648f, 1.648f},
        {0xCE, 0xC0, 3.308f, 1.654f, 1.654f},  // low bits 3
        {0x00, 0x40, 0.004f, 0.002f, 0.002f},
        {0xFF, 0xFF, 4.092f, 2.046f, 2.046f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.high) << " " << int(c.low0F));
        BankedBench b;
        for (uint8_t reg : {0x09, 0x0A, 0x0D}) b.set(0, reg, c.high);
        b.set(0, 0x0F, c.low0F);
        float v = 0;
        EXPECT_TRUE(b.readers.volt3_3(v));
        EXPECT_NEAR(v, c.v3_3, 1e-5);
        EXPECT_TRUE(b.readers.vcore(v));
        EXPECT_NEAR(v, c.vcore, 1e-5);
        EXPECT_TRUE(b.readers.volt12Part(v));
        EXPECT_NEAR(v, c.v12part, 1e-5);
        const auto group = b.readers.read(SensorGroup::Voltages);
        // In the first row 1.648 * 16 = 26.368 V.
        EXPECT_NEAR(group.v12.value, c.v12part * 16, 1e-4) << "the monitor shows 16 x the part";
        EXPECT_EQ(group.v5.status, ReadStatus::NoSource);
    }
}

TEST(BankedChipReaders, CpuTemperatureNeedsTheDiodeAndKeepsItsValueWithout) {
    BankedBench b;
    b.set(0, 0x06, 52);
    b.set(0, 0x01, 33);
    b.set(1, 0x1F, 0x01);
    auto r = b.readers.read(SensorGroup::Temperatures);
    EXPECT_EQ(r.cpu.value, 52u);
    EXPECT_EQ(r.sys.value, 33u);
    EXPECT_EQ(r.local.value, 0u);
    EXPECT_EQ(r.local.status, ReadStatus::Ok);

    // Without the diode the new 90 must not appear. The direct call returns false and leaves its
    // argument alone, while the group read repeats the 52 it remembers with status Ok, so the
    // status does not show that the value is old.
    b.set(1, 0x1F, 0xFE);  // bit 0 clear: no diode
    b.set(0, 0x06, 90);
    uint32_t direct = 7;
    EXPECT_FALSE(b.readers.cpuTemperature(direct));
    EXPECT_EQ(direct, 7u);
    r = b.readers.read(SensorGroup::Temperatures);
    EXPECT_EQ(r.cpu.value, 52u) << "the previous reading stays";
    EXPECT_EQ(r.cpu.status, ReadStatus::Ok);
}

TEST(BankedChipReaders, AbsentChipReadsAsFailedBytes) {
    HardwareRig rig({}, {}, false);
    SmbusPortHost host(rig.access, rig.clock);
    BankedChipAccess chip(host, 0x50);
    BankedChipReaders readers(chip);
    uint32_t sys = 0;
    readers.sysTemperature(sys);
    EXPECT_EQ(sys, 0xFFu);
    uint32_t cpu = 7;
    // A failed read of the diode register gives 0xFF, which counts as a diode present, so the
    // failed temperature byte comes through as 255.
    EXPECT_TRUE(readers.cpuTemperature(cpu)) << "0xFF has bit 0 set";
    EXPECT_EQ(cpu, 0xFFu);
}

// Volts that the ISA model turns into the given raw byte exactly.
double isaVolts(uint8_t raw, double divider, double offset) {
    // For 0xCE on the 12 V input this is (206 + 2) * 16 * 0.008 = 26.624.
    return (raw + offset) * divider * 0.008;
}

TEST(IsaMonitorReaders, ConvertsTheRawBytes) {
    struct Case {
        uint8_t raw;
        double v12, v5, v3_3, vcore;
    };
    // Vcore has no offset, so raw 0 gives 0 V, while the divided inputs still show two steps: 2 *
    // 16 * 0.008 = 0.256 V. The 5 V column is rounded to four decimals, hence its wider tolerance.
    const Case cases[] = {
        {0xCE, 26.624, 7.1219, 3.328, 1.648},
        {0x00, 0.256, 0.0685, 0.032, 0.0},
        {0xFD, 32.64, 8.7312, 4.08, 2.024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.raw));
        machine::IsaMonitorInputs in;
        in.volt12 = machine::Timeline::constant(isaVolts(c.raw, 16, 2));
        in.volt5 = machine::Timeline::constant(isaVolts(c.raw, 4.28, 2));
        in.volt3_3 = machine::Timeline::constant(isaVolts(c.raw, 2, 2));
        in.vcore = machine::Timeline::constant(isaVolts(c.raw, 1, 0));
        in.bankSelect = 0x82;  // the sample must select bank 0 itself
        HardwareRig rig({}, in);
        IsaMonitorAccess isa(rig.access);
        IsaMonitorReaders readers(isa, rig.access);

        const auto r = readers.read(SensorGroup::Voltages);
        EXPECT_NEAR(r.v12.value, c.v12, 1e-4);
        EXPECT_NEAR(r.v5.value, c.v5, 1e-4);
        EXPECT_NEAR(r.v33.value, c.v3_3, 1e-5);
        EXPECT_NEAR(r.vcore.value, c.vcore, 1e-5);
        EXPECT_EQ(readers.voltage(0x22), 0.0f) << "not a divided input";
    }
}

TEST(IsaMonitorReaders, CpuTemperatureIsTheLowByteOfTheFirmwareWord) {
    machine::IsaMonitorInputs in;
    in.sysTemperature = machine::Timeline::constant(31);
    HardwareRig rig({}, in);
    // The upper bytes are filled to show that they are dropped: 0xA55A2D leaves 0x2D, which is 45
    // degrees.
    rig.memory.writeWord(0x4F0, 0xA55A2D);
    IsaMonitorAccess isa(rig.access);
    IsaMonitorReaders readers(isa, rig.access);

    const auto r = readers.read(SensorGroup::Temperatures);
    EXPECT_EQ(r.cpu.value, 0x2Du);
    EXPECT_EQ(r.sys.value, 31u);
    EXPECT_EQ(readers.read(SensorGroup::Fans).fan1.status, ReadStatus::NoSource);
}

TEST(IsaMonitorReaders, FailedPhysicalReadIsAFailedTemperature) {
    HardwareRig rig;
    machine::PortSpace nothing;
    // Memory ends at 0x100, below the word at 0x4F0. The reading is then Failed and not NoSource,
    // because the source exists but could not be read.
    machine::PhysicalMemory tiny(0x100);  // the word lies beyond it
    test::CountingPorts ports(nothing, tiny);
    IsaMonitorAccess isa(ports);
    IsaMonitorReaders readers(isa, ports);
    EXPECT_EQ(readers.read(SensorGroup::Temperatures).cpu.status, ReadStatus::Failed);
}

}  // namespace
}  // namespace qmv::monitor
