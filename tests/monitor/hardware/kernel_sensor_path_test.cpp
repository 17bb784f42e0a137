// The monitor on this computer's kernel sensors: on sysfs trees shaped like
// real machines each reading shows the kernel's value to the display's
// precision, a reading the tree does not offer shows "--" without alarm or
// metrics sample, a calm machine stays calm for an hour with the host
// model's limits, and a reading that goes away fails until it comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "monitor/hardware/ChipCodes.h"
#include "monitor/hardware/KernelSensorPath.h"
#include "monitor/metrics/MetricsExport.h"
#include "monitor/settings/SettingsFile.h"
#include "tests/monitor/engine/CycleFixture.h"
#include "tests/support/SysfsTree.h"

namespace qmv::monitor {
namespace {

namespace fs = std::filesystem;
namespace colors = platform::colors;

constexpr int kCycleMs = 1500;
constexpr int kCyclesPerHour = 3600 * 1000 / kCycleMs;

// The captions in item order: local, CPU, system, fan1, fan2, 3.3 V, 12 V, Vcore, 5 V.
using Captions = std::array<const char*, kItemCount>;

struct Machine {
    const char* tree;
    Captions shown;
};

void PrintTo(const Machine& m, std::ostream* out) {
    *out << m.tree;
}

const Machine kMachines[] = {
    // Intel desktop: coretemp's package, the nct6779's SYSTIN, CPUFAN (fan2) and
    // SYSFAN (fan1), 3VCC, 12 V behind 1:12 (1.008 V), Vcore.
    {"desktop", {"--", "43", "36", "1896", "1205", "3.34", "12.10", "1.10", "--"}},
    // AMD desktop: k10temp's Tctl (48.625), the it8728's temp1, fans as counted,
    // 3.3 V on in2, 12 V on in4 behind 30k/10k (3.024 V), Vcore.
    {"amd-desktop", {"--", "49", "34", "1520", "812", "3.31", "12.10", "1.39", "--"}},
    // AMD laptop: Tctl, the ACPI zone; no fans or voltages.
    {"laptop", {"--", "51", "47", "--", "--", "--", "--", "--", "--"}},
    // ThinkPad: coretemp's package idling at 61, acpitz, one fan.
    {"intel-laptop", {"--", "61", "45", "2390", "--", "--", "--", "--", "--"}},
    {"single-board", {"--", "47", "--", "--", "--", "--", "--", "--", "--"}},
    {"virtual-machine", {"--", "--", "--", "--", "--", "--", "--", "--", "--"}},
    // Older kernel: attributes in hwmonN/device/, coretemp's first core for
    // want of a package sensor, the it8718's inputs (12 V: 2.992 V x 4).
    {"old-layout", {"--", "38", "33", "2109", "1318", "3.30", "11.97", "1.25", "--"}},
};

class KernelSensorCycle : public test_support::CycleFixture {
  protected:
    explicit KernelSensorCycle(const std::string& tree = "desktop") : sysfs(tree) {
        // The mapping files of the machine running the tests stay out.
        ::setenv("QMV_SYSCONFDIR", (folder.path() / "etc").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
        // The host model is the settings file a new user starts with.
        fs::copy_file(fs::path(QMV_SOURCE_DIR) / "models" / "host.ini",
                      fs::path(host.program).replace_extension(".ini"));
        LoadSettings(settings, host);
        cycle.hooks.sample = [this](int, SensorGroup group) { return path->read(group); };
    }
    ~KernelSensorCycle() override {
        ::unsetenv("QMV_SYSCONFDIR");
        ::unsetenv("XDG_CONFIG_HOME");
    }

    void start() {
        path =
            std::make_unique<KernelSensorPath>(platform::MappedSensors::forThisComputer(), p.clock);
        state.ChipCode = chip::kKernelSensors;
        state.AbsentReadings = static_cast<ItemSet>(kAllItems & ~path->detect());
    }
    void cycles(int count) {
        for (int i = 0; i < count; ++i) {
            p.clock.advance(kCycleMs);
            cycle.run();
        }
    }
    std::array<platform::Label*, kItemCount> labels() const {
        return {form.LocalTemperture_Lbl,
                form.CPUTemperture_Lbl,
                form.SYSTemperture_Lbl,
                form.FAN1RPM_Lbl,
                form.FAN2RPM_Lbl,
                form.V3_Lbl,
                form.V12_Lbl,
                form.VCore_Lbl,
                form.V5_Lbl};
    }
    std::string caption(Item item) const { return labels()[static_cast<size_t>(item)]->caption(); }

    test::SysfsTree sysfs;
    std::unique_ptr<KernelSensorPath> path;
};

class KernelSensorMachines : public KernelSensorCycle,
                             public ::testing::WithParamInterface<Machine> {
  protected:
    KernelSensorMachines() : KernelSensorCycle(GetParam().tree) {}
};

TEST_P(KernelSensorMachines, EachReadingIsTheKernelsValueAbsentOnesDashedAndACalmHourStaysCalm) {
    const Machine& m = GetParam();
    start();
    MetricsExport metrics(folder.path() / "metrics.prom", form, settings, state, alarms, p.clock,
                          nullptr);

    cycles(1);
    for (int i = 0; i < kItemCount; ++i) {
        EXPECT_EQ(caption(static_cast<Item>(i)), m.shown[static_cast<size_t>(i)]) << "item " << i;
    }
    cycles(kCyclesPerHour);
    EXPECT_TRUE(popupTexts.empty()) << popupTexts.front();
    EXPECT_EQ(alarms.AlarmWord, 0u);

    // A sample for every reading shown, none for an absent one.
    MetricsSnapshot snapshot;
    metrics.take(snapshot);
    const auto shown = static_cast<size_t>(std::count_if(
        m.shown.begin(), m.shown.end(), [](const char* c) { return std::string(c) != "--"; }));
    EXPECT_EQ(snapshot.sensors.size(), shown);
    for (const SensorMetric& s : snapshot.sensors) EXPECT_TRUE(s.ok) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Trees, KernelSensorMachines, ::testing::ValuesIn(kMachines),
                         [](const auto& info) {
                             std::string name = info.param.tree;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

class KernelSensorPathTest : public KernelSensorCycle {};

TEST_F(KernelSensorPathTest, ValuesAreNotSqueezedThroughAChip) {
    const std::string nct = "class/hwmon/hwmon3/";
    sysfs.write(nct + "in1_input", "1000\n");  // 12.000 V behind 1:12
    sysfs.write(nct + "fan2_input", "812\n");  // CPU fan
    sysfs.write(nct + "fan1_input", "420\n");  // a quiet system fan
    sysfs.write("class/hwmon/hwmon2/temp1_input", "-5000\n");
    settings.CpuAlarmEnable = false;  // -5 is below the window
    start();
    cycles(1);
    EXPECT_EQ(caption(Item::V12), "12.00");
    EXPECT_EQ(caption(Item::Fan1), "812");
    EXPECT_EQ(caption(Item::Fan2), "420") << "no 500 rpm floor";
    EXPECT_EQ(caption(Item::Cpu), "-5");

    sysfs.write(nct + "fan1_input", "1205\n");
    cycles(1);
    EXPECT_EQ(caption(Item::Fan1), "812") << "one fan's change leaves the other alone";
}

TEST_F(KernelSensorPathTest, AReadingThatGoesAwayFailsAndAlarmsUntilItsChipComesBack) {
    start();
    cycles(1);
    ASSERT_EQ(caption(Item::Fan1), "1896");

    sysfs.remove("class/hwmon/hwmon3");  // the Super-I/O driver unloaded
    cycles(1);
    EXPECT_EQ(form.FAN1RPM_Lbl->font().color, colors::Red);
    cycles(2);
    for (Item item : {Item::Fan1, Item::Fan2, Item::V33, Item::V12, Item::Vcore}) {
        EXPECT_EQ(caption(item), "Err") << static_cast<int>(item);
    }
    EXPECT_TRUE(alarms.bit(alarm_bit::Fan1Low)) << "as a fan standing still";
    EXPECT_TRUE(alarms.bit(alarm_bit::V12Low)) << "as a rail below its window";
    EXPECT_EQ(caption(Item::Cpu), "43") << "the other chips go on";
    EXPECT_EQ(caption(Item::Sys), "28") << "the ACPI zone stands in for SYSTIN";

    fs::copy(test::SysfsTree::shipped("desktop") / "devices/platform/nct6775.656/hwmon/hwmon3",
             sysfs.root() / "class/hwmon/hwmon7", fs::copy_options::recursive);
    cycles(static_cast<int>(platform::KernelSensor::kSearchEveryMs / kCycleMs) + 1);
    EXPECT_EQ(caption(Item::Fan1), "1896") << "found again under another number";
    EXPECT_EQ(caption(Item::V12), "12.10");
    EXPECT_EQ(caption(Item::Sys), "36");
}

TEST_F(KernelSensorPathTest, AReadingAbsentAtStartStaysDashedWithoutAlarm) {
    sysfs.remove("class/hwmon/hwmon3/fan1_input");
    start();
    EXPECT_TRUE(has(state.AbsentReadings, Item::Fan2));
    EXPECT_TRUE(has(state.AbsentReadings, Item::V5));
    EXPECT_FALSE(has(state.AbsentReadings, Item::Fan1));
    cycles(5);
    EXPECT_EQ(caption(Item::Fan2), "--");
    EXPECT_EQ(alarms.AlarmWord, 0u);
}

TEST_F(KernelSensorPathTest, AFanHeaderReadingZeroAtStartIsNoFan) {
    sysfs.write("class/hwmon/hwmon3/fan1_input", "0\n");
    start();
    EXPECT_TRUE(has(state.AbsentReadings, Item::Fan2));
    cycles(5);
    EXPECT_EQ(caption(Item::Fan2), "--");
    EXPECT_EQ(alarms.AlarmWord, 0u);
}

}  // namespace
}  // namespace qmv::monitor
