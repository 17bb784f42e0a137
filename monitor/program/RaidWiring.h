// Connects RAID monitoring to the simulated machine: the physical drives
// its controllers present, the storage box's status indicator through the
// bus driver, and the start-up, cycle and release steps.
#pragma once

#include <array>
#include <memory>

#include "jmb39x/JmbControllers.h"
#include "machine/Machine.h"
#include "monitor/program/DriverPathWiring.h"
#include "monitor/raid/RaidMonitor.h"
#include "monitor/startup/StartupSteps.h"
#include "platform/devices/Device.h"

namespace qmv::monitor {

class RaidWiring {
  public:
    RaidWiring(machine::Machine& pc, StartupServices& services, AppSettings& settings,
               const LanguageTables& tables, DriverPathWiring& driverPath);

    // Sets the RAID start-up step, the cycle's RAID step and the release.
    void fill(StartupSteps& steps);
    // True when the storage box's system failed to open at start-up.
    bool storageSystemFailed() const { return raid_->storageSystemFailed(); }
    // While the disks are watched: true, with each disk's state.
    bool diskStates(std::array<int, kRaidDisks>& states) const;

  private:
    platform::DeviceRegistry drives_;
    std::unique_ptr<jmb39x::JmbControllers> controllers_;
    std::unique_ptr<RaidMonitor> raid_;
};

}  // namespace qmv::monitor
