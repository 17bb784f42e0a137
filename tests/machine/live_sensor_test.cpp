// Timelines that read this computer's sensors from a sysfs tree: units,
// alternatives, the thermal fallback, values that cannot be read, chips that
// come and go; and a chip model answering a failed live reading as a broken
// register.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/Machine.h"
#include "machine/timeline/LiveReadings.h"
#include "machine/timeline/Timeline.h"
#include "platform/hwmon/KernelSensor.h"
#include "tests/support/SysfsTree.h"

namespace qmv::machine {
namespace {

constexpr const char kCoretemp[] = "class/hwmon/hwmon2";  // in the desktop tree
// NaN compares unequal to everything, itself included, so a case holding this must be recognised
// with isnan and cannot go through an ordinary comparison.
constexpr double kNone = NAN;

// A text that does not parse is recorded as a failure together with the parser's reason. The test
// then goes on with an empty Timeline, so a dereference of the missing result cannot end the whole
// run.
Timeline parsed(const std::string& text) {
    std::string error;
    auto timeline = Timeline::parse(text, error);
    EXPECT_TRUE(timeline) << text << ": " << error;
    return timeline ? *timeline : Timeline{};
}

// A NaN expectation asks for "no value" through Timeline::hasValue, because EXPECT_NEAR fails for
// NaN even when both sides are NaN. Real values get a tolerance of 1e-9, since scaling and summing
// doubles need not give the exact decimal.
void expectValue(const Timeline& t, int64_t ms, double expected) {
    const double value = t.at(ms);
    if (std::isnan(expected)) {
        EXPECT_FALSE(Timeline::hasValue(value)) << value;
    } else {
        EXPECT_NEAR(value, expected, 1e-9);
    }
}

TEST(LiveTimeline, ReadsTheDesktopTreeInItsUnits) {
    test::SysfsTree tree("desktop");
    struct Case {
        const char* text;
        double value;
    };
    // The kernel's files hold thousandths for temperatures and voltages and plain rpm for fans.
    // The scale applies to its own term only: in1_input reads 1.008 V, times 12 is 12.096, and
    // adding the separate term 0.05 gives 12.146.
    const Case cases[] = {
        {"hwmon coretemp temp1_input", 43.0},
        {"hwmon nct6779 fan2_input", 1896},
        {"hwmon nct6779 in0_input", 1.104},
        {"hwmon nct6779 in1_input scale 12 + 0.05", 12.146},
        {"hwmon nct67[79]* temp6_input", -2.0},
        // The first alternative with a value wins, in the order written.
        {"hwmon k10temp temp1_input | hwmon coretemp temp2_input | hwmon nct6779 temp1_input",
         41.0},
        {"hwmon coretemp temp9_input | thermal x86_pkg_temp", 44.0},
        {"thermal acpitz", 27.8},
        {"hwmon it8728 fan1_input | 0", 0},
        // Nothing offers it: no value, also not inside a sum.
        {"hwmon nvme temp2_input", kNone},
        {"thermal nowhere", kNone},
        {"hwmon k10temp temp1_input + 5", kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectValue(parsed(c.text), 0, c.value);
    }
}

TEST(LiveTimeline, MistakesAreRefusedWithTheirReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"hwmon coretemp", "hwmon takes NAME ATTRIBUTE [scale FACTOR]"},
        {"hwmon coretemp temp1_input scale", "hwmon takes NAME ATTRIBUTE [scale FACTOR]"},
        {"hwmon coretemp temp1_input times 2", "hwmon takes NAME ATTRIBUTE [scale FACTOR]"},
        {"hwmon coretemp temp1_max", "'temp1_max' is not tempN_input, inN_input or fanN_input"},
        {"hwmon coretemp ../../../etc/temp1_input",
         "'../../../etc/temp1_input' is not tempN_input, inN_input or fanN_input"},
        {"thermal", "thermal takes TYPE [scale FACTOR]"},
        {"thermal acpitz scale x", "thermal takes TYPE [scale FACTOR]"},
        {"hwmon coretemp temp1_input | ", "empty term in timeline 'hwmon coretemp temp1_input | '"},
    };
    // The reason must match as a whole. It carries no file name or line here, because the text is
    // given straight to the parser; a machine description puts file, line, section and key in
    // front of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Timeline::parse(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(LiveTimeline, FilesThatCannotBeReadHaveNoValueUntilTheyCanAgain) {
    // The timeline is not handed the tree. The tree only has to be alive while values are read, so
    // it is set up first and stays in scope.
    test::SysfsTree tree("desktop");
    const Timeline cpu = parsed("hwmon coretemp temp1_input");
    const std::string file = std::string(kCoretemp) + "/temp1_input";
    struct Case {
        const char* what;
        const char* content;  // null: the file is gone
        double value;
    };
    // One timeline goes through these in order, so each readable state after an unreadable one
    // also shows that a failed read leaves nothing behind. A value is the whole content divided by
    // 1000, as 47500 gives 47.5; a number followed by other text counts as unreadable.
    const Case cases[] = {
        {"not a number", "N/A\n", kNone}, {"empty", "", kNone},
        {"a number", "47500\n", 47.5},    {"gone", nullptr, kNone},
        {"back", "48000\n", 48.0},        {"trailing text", "48000 mC\n", kNone},
    };
    int64_t ms = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing first gives each case a clean start, and with null content the file simply
        // stays away.
        tree.remove(file);
        if (c.content != nullptr) tree.write(file, c.content);
        // Time moves on by 1500 ms before each sample. "back" has its value at the very next one:
        // as long as the chip's folder stays, a returning file does not wait for a new search.
        expectValue(cpu, ms += 1500, c.value);
    }
    // A folder where the value should be: the read fails, nothing crashes.
    tree.remove(file);
    // On Linux a directory can be opened for reading and only the read itself fails, so this
    // reaches a different failure than a file that is gone.
    std::filesystem::create_directory(tree.root() / file);
    expectValue(cpu, ms += 1500, kNone);
}

TEST(LiveTimeline, AChipThatComesBackUnderAnotherNumberIsFoundAgain) {
    test::SysfsTree tree("desktop");
    const Timeline cpu = parsed("hwmon coretemp temp1_input");
    // No chip of this name exists yet. The timeline must keep looking instead of settling on its
    // first, empty result.
    const Timeline amd = parsed("hwmon k10temp temp1_input");
    // Taken from the sensor class, so the waiting time in this test follows a change of the pace.
    constexpr int64_t kPace = platform::KernelSensor::kSearchEveryMs;
    int64_t ms = 100000;
    expectValue(cpu, ms, 43.0);
    expectValue(amd, ms, kNone);

    // The driver reloads: its folder goes, and it comes back as hwmon9;
    // another chip of the same name as hwmon10 does not take its place.
    tree.remove(kCoretemp);
    expectValue(cpu, ms += 1500, kNone);
    // hwmon10 is written before hwmon9 and also sorts before it as text. Picking the first folder
    // created or the first name in string order would give 99.0 instead of 52.0, so the numbers
    // must be compared as numbers.
    tree.write("class/hwmon/hwmon10/name", "coretemp\n");
    tree.write("class/hwmon/hwmon10/temp1_input", "99000\n");
    tree.write("class/hwmon/hwmon9/name", "coretemp\n");
    tree.write("class/hwmon/hwmon9/temp1_input", "52000\n");
    tree.write("class/hwmon/hwmon11/name", "k10temp\n");
    tree.write("class/hwmon/hwmon11/temp1_input", "61000\n");
    {
        SCOPED_TRACE("the search waits for its pace");
        expectValue(cpu, ms += 1500, kNone);
    }
    // The lowest number of that name wins; a chip missing at first is found
    // once it appears.
    expectValue(cpu, ms += kPace, 52.0);
    // Read at the same moment as the other timeline, without a further wait: the time since its
    // own fruitless search at the start is already longer than the pace.
    expectValue(amd, ms, 61.0);
}

TEST(LiveTimeline, ChipsAnswerAFailedLiveReadingAsABrokenRegister) {
    test::SysfsTree tree("desktop");
    // Live and fixed readings are mixed on purpose: fan1 and the second chip's system temperature
    // name sensors the tree lacks, while their neighbours have values. That shows which registers
    // a failed reading affects.
    Machine pc(MachineDescription::parse(
        "[smbus-host]\n[sensor-chip]\ncpu-temperature = hwmon coretemp temp1_input\n"
        "sys-temperature = thermal acpitz\nfan1 = hwmon nct6779 fan9_input\nfan2 = 2611\n"
        "volt-3.3 = hwmon nct6779 in3_input\n"
        "[isa-monitor]\nsys-temperature = thermal nowhere\nvcore = hwmon nct6779 in0_input\n",
        "live.conf"));
    auto& chip = *pc.board().sensorChip();
    // The transfer itself must succeed for each register. A failed reading shows in the value
    // 0xFF, not as an error on the bus.
    auto reg = [&](uint8_t r) {
        uint8_t v = 0;
        EXPECT_TRUE(chip.readByteData(r, v));
        return v;
    };
    EXPECT_EQ(reg(0x06), 43);
    // 27.8 degrees is rounded to the nearest whole degree, not cut off to 27.
    EXPECT_EQ(reg(0x01), 28);
    // 3.344 V / 0.004 V = 836, and 836 / 4 = 209: this register holds the upper bits, the lowest
    // two are kept elsewhere.
    EXPECT_EQ(reg(0x09), 209) << "3.344 V in 4 mV steps, high bits";
    EXPECT_EQ(reg(0x10), 0xFF) << "the CPU fan has no value";
    EXPECT_EQ(reg(0x13), 0xFF) << "the shared low bits carry the CPU fan's";
    // 2611 rpm counts 517, whose upper part is 517 / 32 = 16 = 0x10. The neighbour's failure
    // spoils the shared register but not this one.
    EXPECT_EQ(reg(0x11), 0x10) << "the system fan still counts";
    tree.remove(std::string(kCoretemp) + "/temp1_input");
    // No time has passed since the register gave 43, so the chip must look at the file again on
    // each register read and may not answer from a value kept for that moment.
    EXPECT_EQ(reg(0x06), 0xFF);

    auto& isa = *pc.board().isaMonitor();
    // The monitor is reached through an index port and a data port. The register number has to be
    // written first, as the read returns whatever register was selected last.
    auto isaReg = [&](uint8_t r) {
        isa.writePort(0x295, r);
        return isa.readPort(0x296);
    };
    EXPECT_EQ(isaReg(0x27), 0xFF) << "system temperature";
    EXPECT_NE(isaReg(0x20), 0xFF) << "vcore";
}

TEST(LiveTimeline, TheHostMachineNamesWhatTheKernelDoesNotOffer) {
    // Loaded before any tree is set up and then used with three of them, so the description may
    // hold only the names of the sensors, not what they gave at load time.
    const auto host =
        MachineDescription::load(std::string(QMV_SOURCE_DIR) + "/machines/host/machine.conf");
    EXPECT_TRUE(readsThisComputer(host));
    EXPECT_FALSE(readsThisComputer(
        MachineDescription::load(std::string(QMV_SOURCE_DIR) + "/machines/default/machine.conf")));
    {
        // The blocks end one tree before the next begins; with two alive at once it would be
        // unclear which one answers.
        test::SysfsTree tree("desktop");
        EXPECT_EQ(liveReadingsWithoutValue(host), "");
    }
    {
        test::SysfsTree tree("laptop");
        // The two temperatures are missing from this list, so the laptop offers them; the virtual
        // machine below lacks them as well. Readings are named under their section, in the same
        // order in both lists.
        EXPECT_EQ(liveReadingsWithoutValue(host),
                  "[sensor-chip] fan1, fan2, vcore, volt-3.3, volt-12");
    }
    test::SysfsTree tree("virtual-machine");
    EXPECT_EQ(liveReadingsWithoutValue(host),
              "[sensor-chip] cpu-temperature, sys-temperature, fan1, fan2, vcore, volt-3.3, "
              "volt-12");
}

}  // namespace
}  // namespace qmv::machine
