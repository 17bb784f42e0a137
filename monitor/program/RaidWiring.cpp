#include "monitor/program/RaidWiring.h"

namespace qmv::monitor {

RaidWiring::RaidWiring(machine::Machine& pc, StartupServices& services, AppSettings& settings,
                       const LanguageTables& tables) {
    pc.storage().setClock(&services.clock());
    drives_.add(pc.storage());
    controllers_ = std::make_unique<jmb39x::JmbControllers>(drives_, services.clock());
    raid_ = std::make_unique<RaidMonitor>(settings, tables, *controllers_);
}

void RaidWiring::fill(StartupSteps& steps) {
    steps.selectRaidBackend = [this](StartupServices& services, ProcessState& state,
                                     TMainFormDesign& form) {
        raid_->SelectRaidBackend(services, state, form);
    };
    steps.raidStep = [this](MonitorCycle& cycle) { raid_->RunRaidStep(cycle); };
}

}  // namespace qmv::monitor
