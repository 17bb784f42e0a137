// Cost of the RAID step: an hour of monitor cycles with only RAID monitoring
// on, against the JMB39X scenario machine (a member pulled, plugged back and
// rebuilt, a disk error, a volume made and deleted).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "jmb39x/JmbControllers.h"
#include "machine/Machine.h"
#include "monitor/engine/DataLog.h"
#include "monitor/engine/MonitorCycle.h"
#include "monitor/raid/RaidMonitor.h"
#include "platform/app/Application.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

using namespace qmv;

constexpr int64_t kHourMs = 3600LL * 1000;
constexpr uint32_t kDetectMs = 1500;

class BenchHost : public platform::Host {
  public:
    explicit BenchHost(std::filesystem::path folder)
        : program_(std::move(folder) / "QMV ORVESTA") {}
    std::filesystem::path programPath() const override { return program_; }

  private:
    std::filesystem::path program_;
};

void VirtualHourOfJmbRaidSteps(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "qmv-raid-bench";
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setenv("QMV_DISKS", (folder / "disks").c_str(), 1);
        auto pc = machine::Machine::load(QMV_SOURCE_DIR "/machines/raid-events");
        platform::VirtualClock clock;
        std::ostringstream out;
        platform::HeadlessBackend ui(out);
        platform::Application app(clock, ui.events());
        app.setBackend(&ui);
        pc->storage().setClock(&clock);
        platform::DeviceRegistry drives;
        drives.add(pc->storage());
        jmb39x::JmbControllers controllers(drives, clock);
        BenchHost host(folder);
        monitor::AppSettings settings;
        settings.RaidMonitorEnable = settings.PopupMessageAlarm = true;
        monitor::LanguageTables tables;
        monitor::ProcessState process;
        monitor::AlarmState alarms;
        monitor::TMainFormDesign form(nullptr);
        monitor::DataLog log(form, settings, tables, host, clock);
        monitor::MonitorCycle cycle(form, settings, tables, process, alarms, log, app);
        monitor::StartupServices services{host, pc->os(), app};
        monitor::RaidMonitor raid(settings, tables, controllers);
        raid.SelectRaidBackend(services, process, form);
        cycle.hooks.raidStep = [&](monitor::MonitorCycle& c) { raid.RunRaidStep(c); };
        form.MonitorTimer->setInterval(kDetectMs);
        form.MonitorTimer->setOnTimer([&](platform::Timer&) { cycle.run(); });
        form.MonitorTimer->setEnabled(true);
        app.runFor(kHourMs);
        benchmark::DoNotOptimize(alarms.AlarmWord);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(VirtualHourOfJmbRaidSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
