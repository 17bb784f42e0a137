// The monitor cycle on machines/host over a sysfs tree: through the port-I/O
// library and the board's chip it shows the tree's values, alarms when a
// value written into the tree crosses a limit, and shows "Err" when a value
// goes away.
#include <gtest/gtest.h>

#include <filesystem>

#include "machine/Machine.h"
#include "monitor/hardware/ChipCodes.h"
#include "monitor/hardware/SensorPathChoice.h"
#include "platform/SystemServices.h"
#include "tests/monitor/engine/CycleFixture.h"
#include "tests/support/SysfsTree.h"

namespace qmv::monitor {
namespace {

namespace colors = platform::colors;

// Runs whole monitor cycles over a sysfs tree and checks the captions, popups and alarm bits that
// come out. The fixture ties a loaded machine, its port-I/O bus and its services to a sensor path,
// and the cycle's sample hook reads through that path. A test calls bind, then detect, and after
// that steps the cycle on a fake clock. Between steps it writes or removes files of the tree, and
// the next cycles have to show the change.
constexpr const char kCpuTemperature[] = "class/hwmon/hwmon2/temp1_input";  // coretemp
constexpr const char kCore0Temperature[] = "class/hwmon/hwmon2/temp2_input";
constexpr const char kCore1Temperature[] = "class/hwmon/hwmon2/temp3_input";
constexpr const char kCpuZone[] = "class/thermal/thermal_zone1/temp";  // x86_pkg_temp
constexpr int kCycleMs = 1500;
constexpr int kMsgCpuSensorError = 54;
constexpr int kMsgCpuTooHigh = 55;

class LiveSensorsCycle : public test_support::CycleFixture {
  protected:
    // The body runs after the members below are built, so pc is already loaded here and can lend
    // its bus and services.
    LiveSensorsCycle() {
        // The module loader is built on the program's folder, so the library has to lie there
        // before bind looks for it.
        std::filesystem::copy_file(std::filesystem::path(QMV_BIN_DIR) / "inpout32.dll",
                                   host.program.parent_path() / "inpout32.dll");
        pc->setStateFolder(folder / "state");
        pc->attachClock(p.clock);
        // The bus comes from pc's board, which is why the destructor takes it back before pc is
        // destroyed.
        platform::setPortIoBus(pc->board().portIoDriver().bus());
        system.services = &pc->services();
        state.OsBitness = kOsBitness64;
        settings.TemperatureMonitorEnable = settings.FanMonitorEnable = true;
        settings.VoltageMonitorEnable = true;
        settings.CpuAlarmEnable = settings.PopupMessageAlarm = true;
        // The limit lies between the tree's 43 and the 75 written later, so the alarm can come
        // from the written value alone.
        settings.CpuMax = 60;
        cycle.hooks.sample = [this](int, SensorGroup group) { return path.read(group); };
    }
    ~LiveSensorsCycle() override {
        // The path lets go of the library while the bus is still set; the bus is cleared after
        // that.
        path.release();
        platform::setPortIoBus(nullptr);
    }

    void cycles(int count) {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the run, so three cycles cover 4500 ms of fake time.
            p.clock.advance(kCycleMs);
            cycle.run();
        }
    }
    bool popupSaid(int message) const {
        const std::string text = "msg " + std::to_string(message);
        // The whole text has to match: "msg 54" does not pass for "msg 55".
        return std::find(popupTexts.begin(), popupTexts.end(), text) != popupTexts.end();
    }

    test::SysfsTree tree{"desktop"};  // before the machine reads its description
    // Declared after the tree, the machine is also destroyed before it.
    std::unique_ptr<machine::Machine> pc =
        machine::Machine::load(std::string(QMV_SOURCE_DIR) + "/machines/host");
    test::FakeOs os;
    platform::DlModuleLoader modules{host.program.parent_path()};
    platform::SystemServices system{nullptr, &modules};
    StartupServices services{host, os, p.app, &system};
    SensorPathChoice path{tables};
};

TEST_F(LiveSensorsCycle, ShowsTheTreesValuesAndAlarmsWhenOneCrossesItsLimit) {
    ASSERT_TRUE(path.bind(services, state));
    ASSERT_TRUE(path.detect(services, state));
    ASSERT_EQ(state.ChipCode, chip::kBankedSmbus);

    cycles(1);
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "43");
    EXPECT_EQ(form.SYSTemperture_Lbl->caption(), "36");
    EXPECT_EQ(form.FAN1RPM_Lbl->caption(), "1896");
    // The system fan shares the CPU fan's low count bits on this chip.
    EXPECT_EQ(form.FAN2RPM_Lbl->caption(), "1196");
    EXPECT_EQ(form.V3_Lbl->caption(), "3.34");
    EXPECT_EQ(form.V12_Lbl->caption(), "12.03");
    EXPECT_EQ(form.VCore_Lbl->caption(), "1.10");
    // The banked chip's readers give no source for 5 V, and the window shows that as "--", not as
    // "Err".
    EXPECT_EQ(form.V5_Lbl->caption(), "--");
    EXPECT_TRUE(popupTexts.empty());

    // The file holds thousandths of a degree: 75000 shows as 75, which is above CpuMax of 60.
    tree.write(kCpuTemperature, "75000\n");
    cycles(3);
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "75");
    EXPECT_TRUE(popupSaid(kMsgCpuTooHigh));
    EXPECT_TRUE(alarms.bit(alarm_bit::CpuHigh));
}

TEST_F(LiveSensorsCycle, AValueThatGoesAwayShowsErrAndAlarmsAsABrokenSensor) {
    ASSERT_TRUE(path.bind(services, state));
    ASSERT_TRUE(path.detect(services, state));
    cycles(1);
    ASSERT_EQ(form.CPUTemperture_Lbl->caption(), "43");

    tree.remove(kCpuTemperature);
    cycles(1);
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "41") << "the first core stands in";
    tree.remove(kCore0Temperature);
    // Both cores have to go, or the second one could still stand in before the thermal zone does.
    tree.remove(kCore1Temperature);
    cycles(1);
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "44") << "the CPU's thermal zone stands in";
    tree.remove(kCpuZone);
    cycles(3);
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "Err");
    EXPECT_EQ(form.CPUTemperture_Lbl->font().color, colors::Red);
    EXPECT_TRUE(popupSaid(kMsgCpuSensorError));
    EXPECT_EQ(form.SYSTemperture_Lbl->caption(), "36") << "the other readings go on";

    // The file's return is enough: the value shows after one cycle, with no new bind or detect.
    tree.write(kCpuTemperature, "44000\n");
    cycles(1);
    EXPECT_EQ(form.CPUTemperture_Lbl->caption(), "44");
}

}  // namespace
}  // namespace qmv::monitor
