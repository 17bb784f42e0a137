// RAID monitoring: chooses the backend at start-up and runs its step in
// every monitor cycle.
#pragma once

#include <memory>

#include "jmb39x/JmbControllers.h"
#include "monitor/engine/MonitorCycle.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/raid/DiskAlarms.h"
#include "monitor/raid/JmbRaidStep.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/shell/ProcessState.h"
#include "monitor/shell/StartupServices.h"

namespace qmv::monitor {

class RaidMonitor {
  public:
    RaidMonitor(AppSettings& settings, const LanguageTables& tables,
                jmb39x::JmbControllers& controllers);
    ~RaidMonitor();

    // Start-up: sets RaidKind, or switches RAID monitoring off for the run
    // and says why on RAIDStatus.
    void SelectRaidBackend(StartupServices& services, ProcessState& state, TMainFormDesign& form);
    // The cycle's RAID step for the backend chosen at start-up.
    void RunRaidStep(MonitorCycle& cycle);

    const DiskAlarms* diskAlarms() const { return alarms_.get(); }
    int controllerCount() const { return jmb_ ? jmb_->controllerCount() : 0; }

  private:
    void switchOff(ProcessState& state, TMainFormDesign& form, int reason);

    AppSettings& settings_;
    const LanguageTables& tables_;
    jmb39x::JmbControllers& controllers_;
    RaidBackend backend_ = RaidBackend::Jmb;
    bool active_ = false;
    std::unique_ptr<DiskAlarms> alarms_;
    std::unique_ptr<JmbRaidStep> jmb_;
};

}  // namespace qmv::monitor
