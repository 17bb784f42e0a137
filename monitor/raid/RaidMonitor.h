// RAID monitoring: chooses the backend at start-up and runs its step in
// every monitor cycle.
#pragma once

#include <memory>

#include "jmb39x/JmbControllers.h"
#include "monitor/engine/MonitorCycle.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/raid/DiskAlarms.h"
#include "monitor/raid/JmbRaidStep.h"
#include "monitor/raid/SteelVineSdk.h"
#include "monitor/raid/SteelVineStep.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/ProcessState.h"
#include "monitor/startup/StartupServices.h"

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

    // The storage box's status indicator, reached through the bus driver.
    void setIndicatorBus(StatusIndicatorBus bus) { indicatorBus_ = std::move(bus); }
    // On close: the storage system is closed and its library released.
    void release(const ProcessState& state);

    // How long each start-up wait of the storage box route lasts at most.
    static constexpr std::int64_t kSteelVineWaitMs = 600 * 1000;

    const DiskAlarms* diskAlarms() const { return alarms_.get(); }
    // While the disks are watched: the state of each disk (DiskAlarmState::current).
    bool monitoring() const { return active_ && settings_.RaidMonitorEnable; }
    int diskState(int disk) const { return alarms_->state(backend_, disk).current; }
    bool indicatorFound() const { return indicatorFound_; }
    // The storage box's library was there but its system never opened.
    bool storageSystemFailed() const { return storageSystemFailed_; }
    int controllerCount() const { return jmb_ ? jmb_->controllerCount() : 0; }

  private:
    void switchOff(ProcessState& state, TMainFormDesign& form, int reason);
    // The storage box route; false when RAID monitoring had to be switched off.
    void selectSteelVine(StartupServices& services, ProcessState& state, TMainFormDesign& form);
    void initialiseCom(StartupServices& services);
    void waitForService(StartupServices& services);
    bool openSdk(StartupServices& services);
    void probeIndicator();

    AppSettings& settings_;
    const LanguageTables& tables_;
    jmb39x::JmbControllers& controllers_;
    RaidBackend backend_ = RaidBackend::Jmb;
    bool active_ = false;
    std::unique_ptr<DiskAlarms> alarms_;
    std::unique_ptr<JmbRaidStep> jmb_;
    std::unique_ptr<SteelVineSdk> sdk_;
    std::unique_ptr<SteelVineStep> steelVine_;
    StatusIndicatorBus indicatorBus_;
    bool indicatorFound_ = false;
    bool storageSystemFailed_ = false;
};

}  // namespace qmv::monitor
