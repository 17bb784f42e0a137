// What the monitoring benchmarks run alike: a headless application on the
// virtual clock, a program folder in a temporary folder, and the monitor
// cycle with its data log driven by the monitor timer.
#pragma once

#include <filesystem>
#include <sstream>

#include "monitor/engine/DataLog.h"
#include "monitor/engine/MonitorCycle.h"
#include "platform/app/Application.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace qmv::bench {

inline constexpr uint32_t kDetectMs = 1500;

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

// The settings are the caller's, set before the monitor is made.
struct BenchMonitor {
    BenchMonitor(const std::filesystem::path& folder, monitor::AppSettings& settings)
        : ui(out),
          app(clock, ui.events()),
          host(folder),
          log(form, settings, tables, host, clock),
          cycle(form, settings, tables, process, alarms, log, app) {
        app.setBackend(&ui);
    }

    // Runs the monitor timer at the detection interval for ms of program time.
    void runFor(int64_t ms) {
        form.MonitorTimer->setInterval(kDetectMs);
        form.MonitorTimer->setOnTimer([this](platform::Timer&) { cycle.run(); });
        form.MonitorTimer->setEnabled(true);
        app.runFor(ms);
    }

    platform::VirtualClock clock;
    std::ostringstream out;
    platform::HeadlessBackend ui;
    platform::Application app;
    BenchHost host;
    monitor::LanguageTables tables;
    monitor::ProcessState process;
    monitor::AlarmState alarms;
    monitor::TMainFormDesign form{nullptr};
    monitor::DataLog log;
    monitor::MonitorCycle cycle;
};

}  // namespace qmv::bench
