// Cost of monitoring: a virtual day of monitor cycles with every monitor and
// alarm on, readings that cross the limits now and then, and the data log
// writing a line a minute and one per alarm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "monitor/engine/DataLog.h"
#include "monitor/engine/MonitorCycle.h"
#include "platform/app/Application.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

using namespace qmv;
using monitor::Reading;

constexpr int64_t kDayMs = 24LL * 3600 * 1000;
constexpr uint32_t kDetectMs = 1500;

class BenchHost : public platform::Host {
  public:
    explicit BenchHost(std::filesystem::path folder)
        : program_(std::move(folder) / "QMV ORVESTA") {}
    std::filesystem::path programPath() const override { return program_; }
    std::string dateSeparator() const override { return "/"; }
    std::string timeSeparator() const override { return ":"; }

  private:
    std::filesystem::path program_;
};

// CPU heat for 12 s every 10 minutes, a slow fan for 12 s every 15 minutes.
monitor::SensorReadings readingsAt(int64_t ms, monitor::SensorGroup) {
    const int64_t s = ms / 1000;
    monitor::SensorReadings r;
    r.cpu = Reading<uint32_t>::of(s % 600 >= 588 ? 70 : 47 + static_cast<uint32_t>(s % 7));
    r.sys = Reading<uint32_t>::of(37);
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
        platform::VirtualClock clock;
        std::ostringstream out;
        platform::HeadlessBackend ui(out);
        platform::Application app(clock, ui.events());
        app.setBackend(&ui);
        BenchHost host(folder);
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
        monitor::LanguageTables tables;
        monitor::ProcessState process;
        process.ChipCode = 0x50;
        monitor::AlarmState alarms;
        monitor::TMainFormDesign form(nullptr);
        monitor::DataLog log(form, settings, tables, host, clock);
        monitor::MonitorCycle cycle(form, settings, tables, process, alarms, log, app);
        cycle.hooks.sample = [&](int, monitor::SensorGroup g) {
            return readingsAt(clock.monotonicMs(), g);
        };
        form.LogTimer->setInterval(monitor::DataLog::recordInterval(settings));
        form.LogTimer->setOnTimer([&](platform::Timer&) { log.LogTimerTimer(); });
        form.MonitorTimer->setInterval(kDetectMs);
        form.MonitorTimer->setOnTimer([&](platform::Timer&) { cycle.run(); });
        form.MonitorTimer->setEnabled(true);
        app.runFor(kDayMs);
        benchmark::DoNotOptimize(alarms.AlarmWord);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(VirtualDayOfMonitorCycles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
