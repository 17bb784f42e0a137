// Cost of the RAID step: an hour of monitor cycles with only RAID monitoring
// on, against the JMB39X scenario machine (a member pulled, plugged back and
// rebuilt, a disk error, a volume made and deleted); and the longest cycle
// of each RAID machine's scenario in program time (the counter
// longest_cycle_ms), which must stay within five seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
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

const char* const kRaidMachines[] = {"raid-mirror", "raid-events", "raid-two-volumes",
                                     "raid-single-disks"};

void LongestCycleOfEachScenario(benchmark::State& state) {
    const char* name = kRaidMachines[state.range(0)];
    const auto folder = std::filesystem::temp_directory_path() / "qmv-raid-cycles-bench";
    int64_t longest = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setenv("QMV_DISKS", (folder / "disks").c_str(), 1);
        auto pc = machine::Machine::load(std::string(QMV_SOURCE_DIR "/machines/") + name);
        monitor::AppSettings settings;
        settings.RaidMonitorEnable = true;
        BenchMonitor m(folder, settings);
        pc->storage().setClock(&m.clock);
        platform::DeviceRegistry drives;
        drives.add(pc->storage());
        jmb39x::JmbControllers controllers(drives, m.clock);
        monitor::StartupServices services{m.host, pc->os(), m.app};
        monitor::RaidMonitor raid(settings, m.tables, controllers);
        raid.SelectRaidBackend(services, m.process, m.form);
        m.cycle.hooks.raidStep = [&](monitor::MonitorCycle& c) {
            const int64_t start = m.clock.monotonicMs();
            raid.RunRaidStep(c);
            longest = std::max(longest, m.clock.monotonicMs() - start);
        };
        m.runFor(kHourMs);
    }
    std::filesystem::remove_all(folder);
    state.SetLabel(name);
    state.counters["longest_cycle_ms"] = static_cast<double>(longest);
}
BENCHMARK(LongestCycleOfEachScenario)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
