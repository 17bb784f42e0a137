// Cost of monitoring: a virtual day of monitor cycles with every monitor and
// alarm on, readings that cross the limits now and then, and the data log
// writing a line a minute and one per alarm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "bench/BenchMonitor.h"

namespace {

using namespace qmv;
using bench::BenchMonitor;
using monitor::Reading;

constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// CPU heat for 12 s every 10 minutes, a slow fan for 12 s every 15 minutes.
monitor::SensorReadings readingsAt(int64_t ms, monitor::SensorGroup) {
    const int64_t s = ms / 1000;
    monitor::SensorReadings r;
    r.cpu = Reading<int32_t>::of(s % 600 >= 588 ? 70 : 47 + static_cast<int32_t>(s % 7));
    r.sys = Reading<int32_t>::of(37);
    r.fan1 = Reading<uint32_t>::of(s % 900 >= 888 ? 700 : 2400);
    r.fan2 = Reading<uint32_t>::of(1500);
    r.v33 = Reading<float>::of(3.31f);
    r.v12 = Reading<float>::of(12.05f + 0.01f * static_cast<float>(s % 5));
    r.vcore = Reading<float>::of(1.2f);
    return r;
}

void VirtualDayOfMonitorCycles(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "qmv-cycle-bench";
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        monitor::AppSettings settings;
        settings.TemperatureMonitorEnable = settings.FanMonitorEnable = true;
        settings.VoltageMonitorEnable = true;
        settings.CpuAlarmEnable = settings.SysAlarmEnable = settings.Fan1AlarmEnable = true;
        settings.Fan2AlarmEnable = settings.V33AlarmEnable = settings.V12AlarmEnable = true;
        settings.VcoreAlarmEnable = settings.PopupMessageAlarm = settings.LogEnable = true;
        settings.CpuMax = 60;
        settings.Fan2Min = 800;
        settings.V33Max = "3.6";
        settings.VcoreMin = "0.8";
        settings.RecordTime = 1;
        BenchMonitor m(folder, settings);
        m.process.ChipCode = 0x50;
        m.cycle.hooks.sample = [&](int, monitor::SensorGroup g) {
            return readingsAt(m.clock.monotonicMs(), g);
        };
        m.form.LogTimer->setInterval(monitor::DataLog::recordInterval(settings));
        m.form.LogTimer->setOnTimer([&](platform::Timer&) { m.log.LogTimerTimer(); });
        m.runFor(kDayMs);
        benchmark::DoNotOptimize(m.alarms.AlarmWord);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(VirtualDayOfMonitorCycles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
