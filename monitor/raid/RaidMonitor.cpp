#include "monitor/raid/RaidMonitor.h"

#include "monitor/raid/RaidTexts.h"

namespace qmv::monitor {

namespace {

constexpr std::uint8_t kRaidKindNone = 0;
constexpr std::uint8_t kRaidKindJmb = 2;

}  // namespace

RaidMonitor::RaidMonitor(AppSettings& settings, const LanguageTables& tables,
                         jmb39x::JmbControllers& controllers)
    : settings_(settings), tables_(tables), controllers_(controllers) {}

RaidMonitor::~RaidMonitor() = default;

void RaidMonitor::SelectRaidBackend(StartupServices& services, ProcessState& state,
                                    TMainFormDesign& form) {
    (void)services;
    alarms_ = std::make_unique<DiskAlarms>(form, tables_);
    jmb_ = std::make_unique<JmbRaidStep>(controllers_, form, tables_, *alarms_);
    if (jmb_->scan() > 0) {
        state.RaidKind = kRaidKindJmb;
        backend_ = RaidBackend::Jmb;
        active_ = true;
        return;
    }
    switchOff(state, form, raid_msg::NoController);
}

// Hides the tab and its grids; the reason stays on RAIDStatus (the main
// window puts it back after the language is applied).
void RaidMonitor::switchOff(ProcessState& state, TMainFormDesign& form, int reason) {
    state.RaidKind = kRaidKindNone;
    state.RaidStatusMessage = reason;
    settings_.RaidMonitorEnable = false;
    active_ = false;
    form.RAIDStatus->setCaption(tables_.message(reason));
    form.RAIDStatus->setVisible(true);
    form.StringGrid1->setVisible(false);
    form.StringGrid2->setVisible(false);
    form.RAIDTab->setVisible(false);
    form.RAIDTab->setTabVisible(false);
}

void RaidMonitor::RunRaidStep(MonitorCycle& cycle) {
    if (!active_) return;
    if (backend_ == RaidBackend::Jmb) jmb_->run(cycle);
}

}  // namespace qmv::monitor
