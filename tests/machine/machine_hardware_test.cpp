// The simulated PC's hardware: port space, PCI configuration space,
// physical memory, the SMBus host model, the chips and their timelines, and
// what the description refuses.
#include <gtest/gtest.h>

#include "machine/Machine.h"
#include "machine/smbus/SchSmbusHost.h"
#include "tests/support/TempFolder.h"

namespace qmv::machine {
namespace {

// Nothing is read from disk: "m.conf" is just the name that appears in messages. A mistake leaves
// here as a DescriptionError, which the table tests below catch.
std::unique_ptr<Machine> build(const std::string& text) {
    return std::make_unique<Machine>(MachineDescription::parse(text, "m.conf"));
}

TEST(PortSpace, UnclaimedPortsFloatAndRangesDoNotOverlap) {
    PortSpace ports;
    PciConfigSpace pci;
    // A port nobody claims reads as all ones, like a bus that no device drives.
    EXPECT_EQ(ports.read(0x1234), 0xFF);
    ports.write(0x1234, 0x00);  // vanishes
    // Claims 0xCF8 to 0xCFF, so the single port 0xCFC in the next attempt falls inside it and is
    // refused.
    EXPECT_TRUE(ports.attach(0xCF8, 8, pci));
    EXPECT_FALSE(ports.attach(0xCFC, 1, pci));
    // The second port would be 0x10000, which does not fit 16 bits; a check done in 16-bit
    // arithmetic would wrap round to port 0 and accept it.
    EXPECT_FALSE(ports.attach(0xFFFF, 2, pci)) << "past the end of the space";
    EXPECT_FALSE(ports.attach(0x10, 0, pci));
}

TEST(PciConfigSpace, MechanismOneReachesAddedFunctionsOnly) {
    // An empty description still gives a board with PCI configuration ports.
    auto pc = build("");
    // The reference leads to the function's live registers: bytes set here are seen through the
    // ports, and the port write further down is seen here.
    auto& config = pc->board().pci().add({0, 0x1F, 3});
    config[0x00] = 0x86;
    config[0x20] = 0x41;
    auto& ports = pc->board().ports();
    // The 32-bit address goes out as four byte writes, lowest byte at 0xCF8, so the latch has to
    // put it together from single bytes.
    auto select = [&](uint32_t address) {
        for (int i = 0; i < 4; ++i)
            ports.write(0xCF8 + i, static_cast<uint8_t>(address >> (8 * i)));
    };
    // Bit 31 enables the access, bits 16 to 23 are the bus, 11 to 15 the device and 8 to 10 the
    // function: 0xFB is 11111 011 in binary, device 0x1F and function 3.
    select(0x8000FB00);  // bus 0, device 0x1F, function 3, offset 0
    EXPECT_EQ(ports.read(0xCFC), 0x86);
    select(0x8000FB20);
    EXPECT_EQ(ports.read(0xCFC), 0x41);
    // The data port adds its own offset to the selected register: 0x20 plus 1 for 0xCFD reaches
    // 0x21.
    ports.write(0xCFD, 0xF0);
    EXPECT_EQ(config[0x21], 0xF0);
    select(0x80010000);  // nothing on bus 1
    EXPECT_EQ(ports.read(0xCFC), 0xFF);
    select(0x0000FB00);  // enable bit clear
    EXPECT_EQ(ports.read(0xCFC), 0xFF);
}

// The SCH host decodes its eight registers and the block buffer at 0x20; the
// ports between them keep nothing and must not reach the buffer.
TEST(SchSmbusHost, PortsBetweenRegistersAndBlockBufferKeepNothing) {
    SmbusBus bus;
    SchSmbusHost host(0x0500, bus);
    // Writes every port from 0x0508 to 0x051F with a value that would be easy to find again.
    for (uint16_t port = 0x0508; port < 0x0520; ++port) host.writePort(port, 0x5A);
    // Reads on to 0x053F, past the gap and through the 32 bytes of the block buffer, because a
    // write decoded wrongly would turn up there and not at the port written.
    for (uint16_t port = 0x0508; port < 0x0540; ++port) EXPECT_EQ(host.readPort(port), 0) << port;
}

// The board's own devices and the status indicator on the chipset's SMBus
// come back from a reset as a machine built afresh has them; the driver tests
// cover the chipset hosts and chips.
TEST(MachineReset, BoardDevicesAndTheIndicatorComeUpAsBuilt) {
    test::TempFolder folder;
    const std::string text =
        "[smbus-host]\n[sensor-chip]\n[isa-monitor]\n[chipset]\nfamily = intel-ich\n"
        "[status-indicator]\n";
    // The reset machine is compared with an untouched twin instead of fixed numbers, so the test
    // still holds when a power-on value changes.
    auto fresh = build(text);
    auto used = build(text);
    used->setStateFolder(folder.path());
    auto& indicator = *used->statusIndicator();
    indicator.writeByteData(0x01, 0x33);
    indicator.writeByteData(0xF8, 0x00);  // refused: the signature is read-only
    auto& ports = used->board().ports();
    ports.write(0xF040 + 4, 0xA1);  // SMBus host address register
    ports.write(0x295, 0x4E);       // ISA monitor: bank select register
    ports.write(0x296, 0x84);
    ports.write(0xCF8, 0x12);  // PCI address latch
    used->reset();

    // One register that was changed, one whose write was refused and one not touched at all.
    for (uint8_t reg : {0x01, 0xF8, 0xFF})
        EXPECT_EQ(indicator.reg(reg), fresh->statusIndicator()->reg(reg)) << +reg;
    // The refused write is counted too: the record tells what was sent, not what took effect.
    EXPECT_EQ(indicator.writes().size(), 2u) << "the record of the writes is kept";
    for (uint16_t port : {0xF044, 0xCF8}) {
        EXPECT_EQ(ports.read(port), fresh->board().ports().read(port)) << port;
    }
    // Both machines need the bank select register chosen again. The index is part of what a reset
    // may change, and otherwise the two reads could come from different registers.
    ports.write(0x295, 0x4E);
    fresh->board().ports().write(0x295, 0x4E);
    EXPECT_EQ(ports.read(0x296), fresh->board().ports().read(0x296));
}

TEST(PhysicalMemory, WordsAtAnyAlignmentWithinTheInstalledSize) {
    PhysicalMemory memory(0x1000);
    // Stored lowest byte first as 11 22 33 44. Reading one byte further on takes 22 33 44 and a
    // byte not yet written, which is zero, hence 0x00443322.
    memory.writeWord(0x10, 0x44332211);
    uint32_t v = 0;
    ASSERT_TRUE(memory.readWord(0x11, v));
    EXPECT_EQ(v, 0x00443322u);
    EXPECT_TRUE(memory.readWord(0xFFC, v));
    // 0xFFC is the last address where four bytes fit into 0x1000; from 0xFFD the last byte would
    // lie outside.
    EXPECT_FALSE(memory.readWord(0xFFD, v));
    // Address plus 4 wraps to 3 in 32 bits, so a bounds check written that way would let this
    // through.
    EXPECT_FALSE(memory.readWord(0xFFFFFFFF, v));
    // The word is computed by the function at the time of the read, in place of what is stored
    // there.
    EXPECT_TRUE(memory.mapWord(0x20, [] { return 0xCAFEu; }));
    EXPECT_FALSE(memory.mapWord(0x22, [] { return 0u; })) << "live words are aligned";
    memory.readWord(0x20, v);
    EXPECT_EQ(v, 0xCAFEu);
}

TEST(Timeline, TermsGiveTheirShapes) {
    struct Case {
        const char* text;
        int64_t ms;
        double value;
    };
    // The ramp is halfway from 10 to 20 after 5 of 10 s, then stays at 20. The sine has a period
    // of 400 s: its peak 50 + 10 comes at 100 s, its trough at 300 s. Steps last 2 s each, so 4.5
    // s is in the third and 6 s starts over. Spikes fill the last 5 of each 60 s: 54 s is before
    // one, 56 s inside, and 119.999 s inside the second, on top of 30.
    const Case cases[] = {
        {"42.5", 123456, 42.5},         {"ramp 10 20 10", 5000, 15},
        {"ramp 10 20 10", 60000, 20},   {"sine 50 10 400", 100000, 60},
        {"sine 50 10 400", 300000, 40}, {"steps 2 1 2 3", 4500, 3},
        {"steps 2 1 2 3", 6000, 1},     {"spikes 9 60 5", 54000, 0},
        {"spikes 9 60 5", 56000, 9},    {"30 + spikes 9 60 5", 119999, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto t = Timeline::parse(c.text, error);
        ASSERT_TRUE(t) << error;
        EXPECT_NEAR(t->at(c.ms), c.value, 1e-9);
    }
}

TEST(Timeline, NoiseIsBoundedAndRepeatable) {
    std::string error;
    auto a = Timeline::parse("noise 2 7", error);
    auto b = Timeline::parse("noise 2 7", error);
    auto other = Timeline::parse("noise 2 8", error);
    bool differs = false;
    for (int64_t s = 0; s < 200; ++s) {
        const double v = a->at(s * 1000);
        EXPECT_LE(std::abs(v), 2.0);
        // Equal parameters and seed give the same draw, and the value holds until the last
        // millisecond of the second.
        EXPECT_EQ(v, b->at(s * 1000 + 999)) << "one draw per second";
        // Two seeds may agree by chance in some second, so one difference within the 200 draws is
        // enough.
        differs = differs || v != other->at(s * 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(BankedSensorChip, EncodesItsTimelinesAndIdentifies) {
    auto pc = build(
        "[smbus-host]\n[sensor-chip]\ncpu-temperature = 51.4\nfan1 = 0\nfan2 = 2611\n"
        "volt-3.3 = 3.308\nbroken-registers = 0:0x01\n");
    auto& chip = *pc->board().sensorChip();
    // Register 0x00 selects the bank and must be written before the read, since the choice stays
    // in force for later accesses.
    auto reg = [&](uint8_t bank, uint8_t r) {
        uint8_t v = 0;
        chip.writeByteData(0x00, bank);
        EXPECT_TRUE(chip.readByteData(r, v));
        return v;
    };
    EXPECT_EQ(reg(0, 0xFD), 0x50);
    EXPECT_EQ(reg(0, 0xFE), 0xC3);
    EXPECT_EQ(reg(1, 0x1F) & 1, 1);
    EXPECT_EQ(reg(0, 0x06), 51);
    // Listed as BANK:REGISTER in broken-registers. It reads as all ones whatever its timeline
    // says.
    EXPECT_EQ(reg(0, 0x01), 0xFF) << "broken register";
    // The count has 12 bits and this register the upper seven: 0xFFF / 32 is 0x7F. That keeps a
    // standing fan apart from a reading that failed, which gives 0xFF.
    EXPECT_EQ(reg(0, 0x10), 0x7F) << "a standing fan counts 0xFFF";
    EXPECT_EQ(reg(0, 0x11), 0x10) << "2611 rpm counts 517 = 0x10 * 32 + 5";
    // 3.308 V / 0.004 V = 827 = 0xCE * 4 + 3. The remaining 3 is what the next check finds in the
    // top two bits of 0x0F.
    EXPECT_EQ(reg(0, 0x09), 0xCE);
    EXPECT_EQ(reg(0, 0x0F) >> 6, 3);
}

TEST(MachineDescription, HardwareMistakesAreNamed) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The base 0xCF0 is 3312 and the host takes 32 ports, up to 3343, which covers the PCI ports
    // from 0xCF8; this is reported at the header because the clash belongs to the device as a
    // whole. 0x4F2 is refused since it is not a multiple of 4, and register 0x100 since it does
    // not fit a byte.
    const Case cases[] = {
        {"[sensor-chip]\n", "m.conf:1: [sensor-chip]: needs an [smbus-host] to sit on"},
        {"[smbus-host]\n[sensor-chip]\nfan1 = wobble 3\n",
         "m.conf:3: [sensor-chip] fan1: 'wobble' is not a number or one of ramp, sine, steps, "
         "spikes, noise, hwmon, thermal"},
        {"[smbus-host]\n[sensor-chip]\nfan1 = sine 1 2\n",
         "m.conf:3: [sensor-chip] fan1: sine takes 3 numbers"},
        {"[smbus-host]\n[sensor-chip]\nfan1 = sine 1 2 0\n",
         "m.conf:3: [sensor-chip] fan1: sine: durations must be positive (and a seed whole)"},
        {"[smbus-host]\n[sensor-chip]\nvcore = 1 +\n",
         "m.conf:3: [sensor-chip] vcore: empty term in timeline '1 +'"},
        {"[smbus-host]\n[sensor-chip]\naddress = 0x51\n",
         "m.conf:3: [sensor-chip] address: an SMBus address is even"},
        {"[isa-monitor]\nbroken-registers = 0:0x100\n",
         "m.conf:2: [isa-monitor] broken-registers: '0:0x100' is not BANK:REGISTER"},
        {"[smbus-host]\nbase = 0xCF0\n",
         "m.conf:1: [smbus-host]: ports 3312..3343 overlap another device or leave the port space"},
        {"[smbus-host]\nstuck-busy = maybe\n",
         "m.conf:2: [smbus-host] stuck-busy: 'maybe' is not yes or no"},
        {"[isa-monitor]\n[isa-monitor]\n", "m.conf:2: [isa-monitor]: given twice"},
        {"[cpu-temperature-word]\naddress = 0x4F2\n",
         "m.conf:2: [cpu-temperature-word] address: not an aligned address of installed memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            build(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const DescriptionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ShippedMachines, HardwareBoardsLoadAndTheDefaultCrossesItsLimits) {
    const std::string root = std::string(QMV_SOURCE_DIR) + "/machines/";
    for (const char* name : {"isa-board", "broken-host-busy", "broken-echo", "no-sensor-chip"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(Machine::load(root + name));
    }
    // An hour of the default board, sampled every 1.5 s as the monitor does.
    auto pc = Machine::loadDefault();
    platform::VirtualClock clock;
    pc->attachClock(clock);
    auto& chip = *pc->board().sensorChip();
    int hot = 0;
    int slowFan = 0;
    // 2400 samples of 1500 ms make 3600 s. The clock moves only here, so the run takes no real
    // time and gives the same samples each time.
    for (int i = 0; i < 2400; ++i, clock.advance(1500)) {
        uint8_t cpu = 0;
        uint8_t fanHigh = 0;
        chip.writeByteData(0x00, 0);
        chip.readByteData(0x06, cpu);
        chip.readByteData(0x10, fanHigh);
        hot += cpu >= 60;
        // The low five bits of the count are left out, so the smallest value that passes is 43 *
        // 32 = 1376, about 981 rpm; 42 * 32 = 1344 does not.
        slowFan += fanHigh * 32 > 1350;  // count above 1350: below 1000 rpm
    }
    // The bounds are loose so that the timelines of the default machine can be tuned, but they
    // must still cross the limit a few times an hour without staying beyond it.
    EXPECT_GT(hot, 3) << "CPU Max 60 is crossed now and then";
    EXPECT_LT(hot, 200) << "but not for long";
    EXPECT_GT(slowFan, 3);
    EXPECT_LT(slowFan, 100);
}

}  // namespace
}  // namespace qmv::machine
