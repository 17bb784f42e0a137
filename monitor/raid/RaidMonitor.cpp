/*
 * Chooses the RAID backend at start-up and runs its step in each monitor cycle. SelectRaidBackend
 * must come first: it takes the SteelVine path when the SDK library lies in the program folder and
 * otherwise scans for JMB39X controllers. Only a backend that was found and opened sets active_,
 * without which RunRaidStep does nothing; the other outcomes go through switchOff, which records
 * the reason and turns the monitoring off. release closes the SDK at the end.
 */
#include "monitor/raid/RaidMonitor.h"

#include <filesystem>

#include "monitor/raid/RaidTexts.h"
#include "platform/debug/DebugOutput.h"
#include "platform/ui/Backend.h"

namespace qmv::monitor {

namespace {

// The values stored in ProcessState::RaidKind; 1 and 2 equal those of RaidBackend.
constexpr std::uint8_t kRaidKindNone = 0;
constexpr std::uint8_t kRaidKindSteelVine = 1;
constexpr std::uint8_t kRaidKindJmb = 2;
constexpr std::uint32_t kRetryMs = 1000;
constexpr char kIndicatorSignature[] = "QMV1";
constexpr std::uint8_t kSignatureRegister = 0xF8;
constexpr int kSignatureBytes = 8;

}  // namespace

RaidMonitor::RaidMonitor(AppSettings& settings, const LanguageTables& tables,
                         jmb39x::JmbControllers& controllers)
    : settings_(settings), tables_(tables), controllers_(controllers) {}

RaidMonitor::~RaidMonitor() = default;

void RaidMonitor::SelectRaidBackend(StartupServices& services, ProcessState& state,
                                    TMainFormDesign& form) {
    // Made before either backend's step, as both are handed a reference to it.
    alarms_ = std::make_unique<DiskAlarms>(form, tables_);
    // The file alone decides: once it is there, JMB39X controllers are not tried, even if no box
    // is found.
    if (std::filesystem::exists(services.programFolder() / kSdkLibraryName)) {
        selectSteelVine(services, state, form);
        return;
    }
    // Event lines go where the cycle lines go: the headless output (and the
    // journal behind it); a window system without one shows none.
    platform::Application& app = services.app;
    jmb_ = std::make_unique<JmbRaidStep>(controllers_, form, tables_, *alarms_, services.clock(),
                                         [&app](const std::string& line) {
                                             // Asked anew for each line, as there may be no window
                                             // system backend to write to.
                                             if (auto* backend = app.backend())
                                                 backend->statusLine(line);
                                         });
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
    // A box that did not open keeps its tab, which says so: the reason runs
    // longer than one line and is wrapped there (the grids would show nothing).
    if (reason == raid_msg::SdkNotOpened) {
        form.showRaidReasonOnTab();
        return;
    }
    form.StringGrid1->setVisible(false);
    form.StringGrid2->setVisible(false);
    form.RAIDTab->setVisible(false);
    form.RAIDTab->setTabVisible(false);
}

void RaidMonitor::RunRaidStep(MonitorCycle& cycle) {
    if (!active_) return;
    if (backend_ == RaidBackend::Jmb) {
        jmb_->run(cycle);
    } else if (sdk_ && sdk_->isOpen()) {
        // Needs the SDK still open, which is checked in each cycle.
        steelVine_->run(cycle);
    }
}

void RaidMonitor::selectSteelVine(StartupServices& services, ProcessState& state,
                                  TMainFormDesign& form) {
    sdk_ = std::make_unique<SteelVineSdk>(services.system);
    // Neither this call nor the next can stop the selection: when their time runs out they return
    // and the scan goes ahead.
    initialiseCom(services);
    waitForService(services);
    if (sdk_->ScanRAIDControl() != 1) {
        // No box on this PC: nothing to watch, and the tab says so.
        switchOff(state, form, raid_msg::NoController);
        return;
    }
    state.RaidKind = kRaidKindSteelVine;
    if (!openSdk(services)) {
        storageSystemFailed_ = true;
        switchOff(state, form, raid_msg::SdkNotOpened);
        // switchOff has just reset the kind; it is put back so that release still closes the SDK.
        state.RaidKind = kRaidKindSteelVine;
        services.app.messageBox(tables_.message(raid_msg::SdkNotOpened),
                                tables_.title(kTitleWarning), platform::mb::Ok);
        return;
    }
    uint32_t box = 0;
    sdk_->FirstBox(box);
    // Must run before the step below is made, which is given the result.
    probeIndicator();
    backend_ = RaidBackend::SteelVine;
    active_ = true;
    steelVine_ = std::make_unique<SteelVineStep>(*sdk_, form, tables_, *alarms_, services.clock(),
                                                 indicatorBus_, indicatorFound_);
}

// Initialisation and security, again every second until both succeed.
void RaidMonitor::initialiseCom(StartupServices& services) {
    platform::ComRuntime* com = services.system != nullptr ? services.system->com : nullptr;
    platform::Clock& clock = services.clock();
    const std::int64_t start = clock.monotonicMs();
    for (;;) {
        if (com != nullptr && com->initialize()) {
            if (com->initializeSecurity()) return;
            // Undoes the initialisation when security fails, so the next try starts afresh.
            com->uninitialize();
        }
        // Tested after a try, so at least one is made. Without a COM runtime the loop waits out
        // the whole time before it shows the message.
        if (clock.monotonicMs() - start >= kSteelVineWaitMs) {
            services.app.messageBox(tables_.message(raid_msg::ComSecurityFailed),
                                    tables_.title(kTitleWarning), platform::mb::Ok);
            return;
        }
        clock.sleep(kRetryMs);
    }
}

void RaidMonitor::waitForService(StartupServices& services) {
    platform::Clock& clock = services.clock();
    const std::int64_t start = clock.monotonicMs();
    while (!sdk_->IsSteelVineServiceRunning()) {
        if (clock.monotonicMs() - start >= kSteelVineWaitMs) {
            // A service that does not start is only noted in the debugger; the scan that follows
            // decides.
            platform::outputDebugString("SteelVine: the service is not running; going on");
            return;
        }
        clock.sleep(kRetryMs);
    }
}

bool RaidMonitor::openSdk(StartupServices& services) {
    platform::Clock& clock = services.clock();
    const std::int64_t start = clock.monotonicMs();
    while (!sdk_->BindSteelVineSdk()) {
        // On false, selectSteelVine marks the storage system as failed and switches the monitoring
        // off.
        if (clock.monotonicMs() - start >= kSteelVineWaitMs) return false;
        clock.sleep(kRetryMs);
    }
    return true;
}

void RaidMonitor::probeIndicator() {
    indicatorFound_ = false;
    // Without a read function there is no bus to ask, and the indicator counts as not found.
    if (!indicatorBus_.readByte) return;
    std::string signature;
    for (int i = 0; i < kSignatureBytes; ++i) {
        // Reads registers 0xF8 to 0xFF, the last ones a byte can address.
        signature.push_back(static_cast<char>(
            indicatorBus_.readByte(static_cast<std::uint8_t>(kSignatureRegister + i))));
    }
    // Searching at position 0 only tests the start: the first four characters must match, the
    // other four may be anything.
    if (signature.rfind(kIndicatorSignature, 0) != 0) return;
    indicatorFound_ = true;
    // Written only after the signature matched, so a device that did not identify itself is left
    // untouched.
    if (indicatorBus_.writeByte) indicatorBus_.writeByte(0, 1);
}

void RaidMonitor::release(const ProcessState& state) {
    if (state.RaidKind == kRaidKindSteelVine && sdk_) sdk_->close();
}

}  // namespace qmv::monitor
