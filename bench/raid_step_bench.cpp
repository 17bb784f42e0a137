// Cost of the RAID step: an hour of monitor cycles with only RAID monitoring
// on, against the JMB39X scenario machine (a member pulled, plugged back and
// rebuilt, a disk error, a volume made and deleted).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchMonitor.h"
#include "jmb39x/JmbControllers.h"
#include "machine/Machine.h"
#include "monitor/raid/RaidMonitor.h"

namespace {

using namespace qmv;
using bench::BenchMonitor;

constexpr int64_t kHourMs = 3600LL * 1000;

void VirtualHourOfJmbRaidSteps(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "qmv-raid-bench";
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setenv("QMV_DISKS", (folder / "disks").c_str(), 1);
        auto pc = machine::Machine::load(QMV_SOURCE_DIR "/machines/raid-events");
        monitor::AppSettings settings;
        settings.RaidMonitorEnable = settings.PopupMessageAlarm = true;
        BenchMonitor m(folder, settings);
        pc->storage().setClock(&m.clock);
        platform::DeviceRegistry drives;
        drives.add(pc->storage());
        jmb39x::JmbControllers controllers(drives, m.clock);
        monitor::StartupServices services{m.host, pc->os(), m.app};
        monitor::RaidMonitor raid(settings, m.tables, controllers);
        raid.SelectRaidBackend(services, m.process, m.form);
        m.cycle.hooks.raidStep = [&](monitor::MonitorCycle& c) { raid.RunRaidStep(c); };
        m.runFor(kHourMs);
        benchmark::DoNotOptimize(m.alarms.AlarmWord);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(VirtualHourOfJmbRaidSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
