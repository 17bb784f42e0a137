/*
 * Sets up RAID monitoring on the machine's drives and links it to the start-up steps. The
 * constructor builds the chain from drives to controllers to monitor and gives the monitor an
 * indicator bus that runs over the driver channel. fill() then routes backend selection, the
 * cycle's RAID step and the release to that monitor.
 */
#include "monitor/program/RaidWiring.h"

namespace qmv::monitor {

RaidWiring::RaidWiring(machine::Machine& pc, StartupServices& services, AppSettings& settings,
                       const LanguageTables& tables, DriverPathWiring& driverPath) {
    pc.storage().setClock(&services.clock());
    drives_.add(pc.storage());
    controllers_ = std::make_unique<jmb39x::JmbControllers>(drives_, services.clock());
    raid_ = std::make_unique<RaidMonitor>(settings, tables, *controllers_);
    // The indicator answers only where the driver path was taken.
    StatusIndicatorBus indicator;
    // The channel is looked up on every access, since it can be null or closed; a read then gives
    // 0 and a write false.
    indicator.readByte = [&driverPath](uint8_t reg) -> uint8_t {
        DriverChannel* channel = driverPath.channel();
        return channel != nullptr && channel->isOpen()
                   ? channel->readByte(kStatusIndicatorAddress, reg)
                   : 0;
    };
    indicator.writeByte = [&driverPath](uint8_t reg, uint8_t value) {
        DriverChannel* channel = driverPath.channel();
        return channel != nullptr && channel->isOpen() &&
               channel->writeByte(value, reg, kStatusIndicatorAddress);
    };
    raid_->setIndicatorBus(std::move(indicator));
}

void RaidWiring::fill(StartupSteps& steps) {
    steps.selectRaidBackend = [this](StartupServices& services, ProcessState& state,
                                     TMainFormDesign& form) {
        raid_->SelectRaidBackend(services, state, form);
    };
    steps.raidStep = [this](MonitorCycle& cycle) { raid_->RunRaidStep(cycle); };
    // The storage system closes before the driver handle and the libraries.
    auto release = std::move(steps.releaseHardware);
    // The monitor is released before the step taken over here, so that step must already be set
    // when fill() runs.
    steps.releaseHardware = [this, release](ProcessState& state) {
        raid_->release(state);
        if (release) release(state);
    };
}

// On false the array is left untouched, so callers must check the result before using it.
bool RaidWiring::diskStates(std::array<int, kRaidDisks>& states) const {
    if (!raid_->monitoring()) return false;
    for (int disk = 0; disk < kRaidDisks; ++disk) {
        states[static_cast<std::size_t>(disk)] = raid_->diskState(disk);
    }
    return true;
}

}  // namespace qmv::monitor
