// Cost of the RAID step: an hour of monitor cycles with only RAID monitoring
// on, against the JMB39X scenario machine (a member pulled, plugged back and
// rebuilt, a disk error, a volume made and deleted); and the longest cycle
// of each RAID machine's scenario in program time (the counter
// longest_cycle_ms), which must stay within five seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchMonitor.h"
#include "jmb39x/JmbControllers.h"
#include "machine/Machine.h"
#include "monitor/raid/RaidMonitor.h"

namespace {

using namespace qmv;
using bench::BenchMonitor;

constexpr int64_t kHourMs = 3600LL * 1000;

// A fresh folder for the run's disks and log, before the machine loads.
std::unique_ptr<machine::Machine> loadInFreshFolder(const std::filesystem::path& folder,
                                                    const std::string& machineName) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("QMV_DISKS", (folder / "disks").c_str(), 1);
    return machine::Machine::load(std::string(QMV_SOURCE_DIR "/machines/") + machineName);
}

// A monitor whose cycle runs the RAID step on one of the RAID machines.
struct RaidRig {
    RaidRig(const std::filesystem::path& folder, const std::string& machineName,
            monitor::AppSettings& settings)
        : pc(loadInFreshFolder(folder, machineName)),
          m(folder, settings),
          controllers(drives, m.clock),
          services{m.host, pc->os(), m.app},
          raid(settings, m.tables, controllers) {
        pc->storage().setClock(&m.clock);
        drives.add(pc->storage());
        raid.SelectRaidBackend(services, m.process, m.form);
    }

    std::unique_ptr<machine::Machine> pc;
    BenchMonitor m;
    platform::DeviceRegistry drives;
    jmb39x::JmbControllers controllers;
    monitor::StartupServices services;
    monitor::RaidMonitor raid;
};

void VirtualHourOfJmbRaidSteps(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "qmv-raid-bench";
    for (auto _ : state) {
        monitor::AppSettings settings;
        settings.RaidMonitorEnable = settings.PopupMessageAlarm = true;
        RaidRig rig(folder, "raid-events", settings);
        rig.m.cycle.hooks.raidStep = [&](monitor::MonitorCycle& c) { rig.raid.RunRaidStep(c); };
        rig.m.runFor(kHourMs);
        benchmark::DoNotOptimize(rig.m.alarms.AlarmWord);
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
        monitor::AppSettings settings;
        settings.RaidMonitorEnable = true;
        RaidRig rig(folder, name, settings);
        rig.m.cycle.hooks.raidStep = [&](monitor::MonitorCycle& c) {
            const int64_t start = rig.m.clock.monotonicMs();
            rig.raid.RunRaidStep(c);
            longest = std::max(longest, rig.m.clock.monotonicMs() - start);
        };
        rig.m.runFor(kHourMs);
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
