/*
 * Runs the monitor's main window and its tray icon. The constructor loads the settings and
 * language texts, checks Windows and runs the hardware steps; FormCreate then adds the tray icon
 * and starts MonitorTimer. A tick of that timer runs one monitoring cycle, which reaches back to
 * the windows through the hooks set in wireEvents, then prints a status line and keeps a sample
 * for the history. Closing normally means hiding to the tray: the flags in state_ tell
 * FormCloseQuery whether an exit or the end of the session is meant. FormClose stops the timers
 * before the hardware is released.
 */
#include "monitor/shell/MainForm.h"

#include "interface/MonitorMessages.h"
#include "monitor/hardware/ChipCodes.h"
#include "monitor/settings/Language.h"
#include "monitor/settings/SettingsFile.h"
#include "monitor/shell/HistoryForm.h"
#include "platform/debug/DebugOutput.h"
#include "platform/ipc/WindowMessages.h"

namespace qmv::monitor {

using platform::WindowMessage;
namespace wm = platform::wm;
namespace mb = platform::mb;

namespace {

// Keys for tables_.message(), so the text behind a number follows the language loaded last.
constexpr int kMsgProgramTitle = 1;
constexpr int kMsgUnsupportedWindows = 3;
constexpr int kMsgExitQuestion = 10;
constexpr int kMsgExitCaption = 11;
constexpr int kMsgRaidMonitoring = 78;
constexpr int kMsgRaidGridSerial = 105;
constexpr int kMsgRaidGridModel = 106;
constexpr int kMsgRaidGrid2Row1 = 107;
constexpr int kMsgRaidGrid2Row2 = 108;
constexpr int kMsgRaidGrid2Header = 109;
constexpr int kMsgRaidDisk = 119;
constexpr int kMsgSimulatedMark = 170;
constexpr int kMsgSimulatedReadings = 171;
constexpr uint32_t kResumeDelayMs = 1000;
constexpr int kOpaque = 255;
constexpr int kPercent = 100;

}  // namespace

// The steps build on each other, so their order matters. StartupAbort leaves the constructor
// unfinished and C++ then runs no ~TMainForm; the tray icon is added only in FormCreate, so
// FormDestroy would have nothing to remove yet.
TMainForm::TMainForm(platform::Component* owner, StartupServices& services, ProcessState& state,
                     AppSettings& settings, LanguageTables& tables, StartupSteps steps)
    : TMainFormDesign(owner),
      services_(services),
      state_(state),
      settings_(settings),
      tables_(tables),
      steps_(std::move(steps)),
      log_(*this, settings, tables, services.host, services.clock()),
      cycle_(*this, settings, tables, state, alarms_, log_, services.app) {
    // 1. The design is built; no highlighted grid cell; flags cleared.
    StringGrid1->clearSelection();
    StringGrid2->clearSelection();
    state_.SessionEnding = false;
    state_.ExitRequested = false;
    wireEvents();

    // 2. Settings, 3. language tables.
    LoadSettings(settings_, services_.host);
    // StayOnTopClick is attached only in FormCreate, so showing the stored value here does not
    // write it back to the file.
    StayOnTop->setChecked(settings_.StayOnTop);
    // Must come before the Windows check, because warn() takes both its text and its title from
    // these tables.
    LoadMessages(tables_, *this, languageFolder(), settings_.Language, services_.host);
    if (steps_.simulatedReadings) {
        if (auto* backend = services_.app.backend()) {
            backend->statusLine(tables_.message(kMsgSimulatedReadings));
        }
    }

    // 4. Windows version, 5. bitness.
    determineWindowsVersion();
    determineBitness();

    // 6. Port-I/O library, 7. sensor path, 8. RAID access.
    if (steps_.bindPortIo && !steps_.bindPortIo(services_, state_)) throw StartupAbort{0};
    // Set before detection, so this code stands when there is no detectSensors step or the step
    // leaves ChipCode alone. For this step and bindPortIo, an unset function counts as passed and
    // a false result ends the start.
    state_.ChipCode = chip::kBankedSmbus;
    if (steps_.detectSensors && !steps_.detectSensors(services_, state_)) throw StartupAbort{0};
    // Unlike the two steps before it, this one has no result tested here: start-up goes on without
    // RAID, and a reason left in RaidStatusMessage is shown by prepareRaidGrids.
    if (steps_.selectRaidBackend) steps_.selectRaidBackend(services_, state_, *this);
}

TMainForm::~TMainForm() {
    FormDestroy();
}

std::filesystem::path TMainForm::languageFolder() const {
    return services_.programFolder() / "Lang";
}

int TMainForm::warn(int messageNumber, unsigned flags) {
    return services_.app.messageBox(tables_.message(messageNumber), tables_.title(kTitleWarning),
                                    flags);
}

// Accepts versions 5.0 to 5.2, 6.0 and 6.1 of the NT family; anything else gets the warning and
// ends the start. For example, 5.1 takes the first branch, while 6.2 matches none and is refused.
// The version stays in versionInfo_ for determineBitness, which therefore has to run afterwards.
void TMainForm::determineWindowsVersion() {
    versionInfo_ = services_.os.version();
    const auto& v = versionInfo_;
    if (v.platformId != platform::os::PlatformWin32Nt) {
        warn(kMsgUnsupportedWindows);
        throw StartupAbort{0};
    }
    if (v.majorVersion == 5 && v.minorVersion <= 2) {
        state_.OsGeneration = kOsGeneration2000ToServer2003;
    } else if (v.majorVersion == 6 && v.minorVersion == 0) {
        state_.OsGeneration = kOsGenerationVista;
    } else if (v.majorVersion == 6 && v.minorVersion == 1) {
        state_.OsGeneration = kOsGenerationWindows7;
    } else {
        warn(kMsgUnsupportedWindows);
        throw StartupAbort{0};
    }
}

// The native query is preferred because the plain one describes a 32-bit program's emulated
// environment on 64-bit Windows, and would report an Intel processor there.
void TMainForm::determineBitness() {
    systemInfo_ = services_.os.hasNativeSystemInfo() ? services_.os.nativeSystemInfo()
                                                     : services_.os.systemInfo();
    // Before version 6 OsBitness keeps the value it had, as it does for a processor that is
    // neither of the two below.
    if (versionInfo_.majorVersion < 6) return;
    if (systemInfo_.processorArchitecture == platform::os::ArchitectureAmd64) {
        state_.OsBitness = kOsBitness64;
    } else if (systemInfo_.processorArchitecture == platform::os::ArchitectureIntel) {
        state_.OsBitness = kOsBitness32;
    }
}

// Attaches the window and menu handlers and the cycle's hooks. The timers and the StayOnTop box
// are left to FormCreate, when the texts and grids are ready for them.
void TMainForm::wireEvents() {
    onShow = [this](platform::Form&) { FormShow(); };
    onCloseQuery = [this](platform::Form&, bool& canClose) { FormCloseQuery(canClose); };
    onClose = [this](platform::Form&) { FormClose(); };
    SetupMenu->onClick = [this](platform::MenuItem&) { SetupMenuClick(); };
    SetupPopup->onClick = [this](platform::MenuItem&) { SetupMenuClick(); };
    MinMenu->onClick = [this](platform::MenuItem&) { MinMenuClick(); };
    ExitMenu->onClick = [this](platform::MenuItem&) { ExitMenuClick(); };
    ExitPopup->onClick = [this](platform::MenuItem&) { ExitMenuClick(); };
    MonitorPopup->onClick = [this](platform::MenuItem&) { MonitorPopupClick(); };
    HistoryMenu->onClick = [this](platform::MenuItem&) { HistoryMenuClick(); };
    HistoryPopup->onClick = [this](platform::MenuItem&) { HistoryMenuClick(); };

    cycle_.hooks.sample = steps_.readSensors;
    cycle_.hooks.raidStep = steps_.raidStep;
    // MessageForm is tested at each call and not at wiring time, so the popup may be created after
    // this window.
    cycle_.hooks.showPopup = [this] {
        if (MessageForm != nullptr) MessageForm->ShowAlarm();
    };
    cycle_.hooks.hidePopup = [this] {
        if (MessageForm != nullptr) MessageForm->HideAlarm();
        stopBlinking();
    };
    // The alarm brings the window to view but leaves the tray icon blinking.
    cycle_.hooks.showMainWindow = [this] {
        show();
        bringToFront();
        if (auto* backend = services_.app.backend()) {
            backend->statusLine("[main window] shown by the window alarm");
        }
    };
}

// Windows returns the same number to every program that registers the same string, which lets
// separate programs share these messages. Zero means the registration failed; WndProc tests for
// it.
void TMainForm::FormCreate() {
    disableMessage_ = platform::registerWindowMessage(std::string(monitor_messages::kDisable));
    enableMessage_ = platform::registerWindowMessage(std::string(monitor_messages::kEnable));
    iconNotifyMessage_ = platform::registerWindowMessage("IconNotify");
    tray_.add(trayTip());

    // A language file with a bad number shows its error; the window and the
    // monitor are set up all the same.
    services_.app.handleEvent([this] {
        ApplyMainWindowLanguage(*this, languageFolder(), settings_.Language);
        LoadMessages(tables_, *this, languageFolder(), settings_.Language, services_.host);
    });
    markSimulatedReadings();

    LogTimer->setInterval(DataLog::recordInterval(settings_));
    prepareRaidGrids();

    // The box reflects the file from now on; clicks write it back.
    StayOnTop->onClick = [this](platform::Control&) { StayOnTopClick(); };
    MonitorTimer->setOnTimer([this](platform::Timer&) { MonitorTimerTimer(); });
    LogTimer->setOnTimer([this](platform::Timer&) { LogTimerTimer(); });
    BlinkTimer->setOnTimer([this](platform::Timer&) { BlinkTimerTimer(); });
    // With all four monitors off no cycle is started here; SetupMenuClick makes the same test
    // again after the dialog.
    if (anyMonitorEnabled()) {
        MonitorTimer->setInterval(static_cast<uint32_t>(settings_.DetectTime));
        MonitorTimer->setEnabled(true);
    }
}

// A glance at the window or the tray tells simulated readings from this
// computer's own.
std::string TMainForm::trayTip() const {
    const std::string& title = tables_.message(kMsgProgramTitle);
    return steps_.simulatedReadings ? title + " " + tables_.message(kMsgSimulatedMark) : title;
}

// Puts the mark in front of whatever caption is there, so a second call would show it twice.
void TMainForm::markSimulatedReadings() {
    if (!steps_.simulatedReadings) return;
    // First, where a title cut to the window's width still shows it.
    setCaption(tables_.message(kMsgSimulatedMark) + " " + caption());
}

// Cells are addressed by column, then row: (1, 0) and (2, 0) head the two disks. The language
// texts must be loaded first, as they are copied into the cells. Cells (1, 1) and (2, 1) are the
// ones shownRaidStates reads back.
void TMainForm::prepareRaidGrids() {
    StringGrid1->setColWidth(0, 50);
    StringGrid1->setColWidth(1, 100);
    StringGrid1->setColWidth(2, 100);
    StringGrid1->setCell(1, 0, tables_.message(kMsgRaidDisk) + " #0");
    StringGrid1->setCell(2, 0, tables_.message(kMsgRaidDisk) + " #1");
    StringGrid1->setCell(0, 1, tables_.message(kMsgRaidGridSerial));
    StringGrid1->setCell(0, 2, tables_.message(kMsgRaidGridModel));
    StringGrid2->setColWidth(0, 60);
    StringGrid2->setColWidth(1, 150);
    StringGrid2->setCell(0, 1, tables_.message(kMsgRaidGrid2Row1));
    StringGrid2->setCell(0, 2, tables_.message(kMsgRaidGrid2Row2));
    StringGrid2->setCell(1, 0, tables_.message(kMsgRaidGrid2Header));
    const std::string raidCell =
        settings_.RaidMonitorEnable ? tables_.message(kMsgRaidMonitoring) : "";
    StringGrid1->setCell(1, 1, raidCell);
    StringGrid1->setCell(2, 1, raidCell);
    // The language gave RAIDStatus its designed caption; the reason why RAID
    // monitoring is off must stay.
    if (state_.RaidStatusMessage != 0) {
        RAIDStatus->setCaption(tables_.message(state_.RaidStatusMessage));
    }
}

bool TMainForm::anyMonitorEnabled() const {
    return settings_.TemperatureMonitorEnable || settings_.FanMonitorEnable ||
           settings_.VoltageMonitorEnable || settings_.RaidMonitorEnable;
}

void TMainForm::FormShow() {
    ApplyStayOnTop();
}

void TMainForm::ApplyStayOnTop() {
    setTopMost(StayOnTop->checked());
}

// The window and the settings in memory already hold the new choice when the file is written.
void TMainForm::StayOnTopClick() {
    ApplyStayOnTop();
    settings_.StayOnTop = StayOnTop->checked();
    WriteStayOnTop(settings_, settings_.StayOnTop);
}

// Turns a percentage of transparency into an alpha value, rounded down: 0 gives 255, 30 gives 70 *
// 255 / 100 = 178, and 100 gives 0. Transparent must lie between 0 and 100, since a larger value
// makes the difference negative and the unsigned cast wraps it.
void TMainForm::ApplyTransparency() {
    setAlpha(static_cast<int>(static_cast<unsigned>(kPercent - settings_.Transparent) * kOpaque /
                              kPercent));
}

// The icon is asked for before the window goes, as it is the user's way back to the window.
void TMainForm::HideToTray() {
    tray_.add(trayTip());
    hide();
}

void TMainForm::ShowTheWindow() {
    show();
    bringToFront();
    stopBlinking();
}

// The alarm is acknowledged: the icon stays lit.
void TMainForm::stopBlinking() {
    if (!BlinkTimer->enabled()) return;
    BlinkTimer->setEnabled(false);
    // The last tick may have left the icon in its unlit phase, so it is lit explicitly.
    tray_.modify(true, trayTip());
    tray_.setBlinking(false);
}

// Decides between three cases. The end of a session closes without a question, a close that did
// not come from the exit menu only hides the window, and an exit asks the user first.
void TMainForm::FormCloseQuery(bool& canClose) {
    if (state_.SessionEnding) {
        canClose = true;
        return;
    }
    if (!state_.ExitRequested) {
        canClose = false;
        HideToTray();
        return;
    }
    const int answer =
        services_.app.messageBox(tables_.message(kMsgExitQuestion),
                                 tables_.message(kMsgExitCaption), mb::YesNo | mb::IconQuestion);
    canClose = answer == mb::IdYes;
    // Without this reset, the next ordinary close would ask the exit question instead of hiding to
    // the tray.
    if (!canClose) state_.ExitRequested = false;
}

void TMainForm::FormClose() {
    *closing_ = true;
    // Both timers are stopped and detached before releaseHardware. Detaching matters as well as
    // stopping: the enable message in WndProc can switch MonitorTimer on again, and a tick must
    // not start a cycle on released hardware.
    LogTimer->setEnabled(false);
    MonitorTimer->setEnabled(false);
    LogTimer->setOnTimer(nullptr);
    MonitorTimer->setOnTimer(nullptr);
    if (steps_.releaseHardware) steps_.releaseHardware(state_);
}

void TMainForm::FormDestroy() {
    tray_.remove();
}

void TMainForm::SetupMenuClick() {
    if (KRSetForm == nullptr) return;
    if (KRSetForm->visible()) {
        // Open already, maybe minimised or under other windows: bring it back.
        KRSetForm->bringToFront();
        return;
    }
    // Stopped so that no tick works with the settings while the dialog is changing them.
    LogTimer->setEnabled(false);
    MonitorTimer->setEnabled(false);
    // The flag is read through this local copy after showModal, without going through the window's
    // own members.
    const auto closing = closing_;
    KRSetForm->showModal();
    // The main window may have closed while the dialog was open.
    if (*closing) return;
    // Layered here too, so that the transparency chosen takes effect at once.
    setLayered(true);
    // OK and Cancel are not told apart: after either, the transparency and both intervals are set
    // again from settings_.
    ApplyTransparency();
    MonitorTimer->setInterval(static_cast<uint32_t>(settings_.DetectTime));
    LogTimer->setInterval(DataLog::recordInterval(settings_));
    if (anyMonitorEnabled()) MonitorTimer->setEnabled(true);
}

void TMainForm::MinMenuClick() {
    HideToTray();
}

// The flag must be set before close(), or FormCloseQuery would take this for an ordinary close and
// hide the window. An open settings dialog is closed first, so that its modal call can return.
void TMainForm::ExitMenuClick() {
    if (KRSetForm != nullptr && KRSetForm->visible()) KRSetForm->close();
    state_.ExitRequested = true;
    close();
}

void TMainForm::MonitorPopupClick() {
    ShowTheWindow();
}

void TMainForm::trayCallback(intptr_t mouseMessage) {
    if (mouseMessage == wm::LButtonDblClk) {
        // Alpha has an effect only on a layered window, so this precedes ApplyTransparency.
        setLayered(true);
        ShowTheWindow();
        ApplyTransparency();
    } else if (mouseMessage == wm::RButtonUp) {
        int x = 0;
        int y = 0;
        if (auto* backend = services_.app.backend()) backend->cursorPosition(x, y);
        PopupMenu->popup(x, y);
    }
}

void TMainForm::WndProc(WindowMessage& message) {
    // The test against zero is needed because an unregistered message has number 0, which is also
    // WM_NULL; without it, a harmless null message would switch monitoring off.
    if (message.msg == disableMessage_ && disableMessage_ != 0) {
        platform::outputDebugString("KRC_QMV_DISABLE");
        MonitorTimer->setEnabled(false);
    }
    if (message.msg == enableMessage_ && enableMessage_ != 0) {
        platform::outputDebugString("KRC_QMV_ENABLE");
        MonitorTimer->setEnabled(true);
    }
    if (message.msg == wm::EndSession || message.msg == wm::QueryEndSession) {
        LogTimer->setEnabled(false);
        MonitorTimer->setEnabled(false);
        // Set before the query further down, so that FormCloseQuery agrees at once instead of
        // asking or hiding.
        state_.SessionEnding = true;
    }
    if (message.msg == wm::PowerBroadcast) {
        if (message.wParam == wm::PbtApmResumeSuspend) {
            // Blocks this thread for a second, so no cycle starts from here until that time has
            // passed after waking.
            services_.clock().sleep(kResumeDelayMs);
            MonitorTimer->setEnabled(true);
        } else if (message.wParam == wm::PbtApmSuspend) {
            LogTimer->setEnabled(false);
            MonitorTimer->setEnabled(false);
        }
    }
    if (message.msg == wm::SysCommand && message.wParam == wm::ScMinimize) {
        HideToTray();
        return;
    }
    if (message.msg == iconNotifyMessage_ && iconNotifyMessage_ != 0) {
        trayCallback(message.lParam);
        return;
    }
    // The standard procedure: the session's end asks whether we may close,
    // and closes the window once it has ended.
    if (message.msg == wm::QueryEndSession) {
        bool canClose = true;
        FormCloseQuery(canClose);
        message.result = canClose ? 1 : 0;
    } else if (message.msg == wm::EndSession && message.wParam != 0) {
        close();
    }
}

// A tick that arrives while a cycle is still running is dropped, not queued. The sample is taken
// after the run because it is built from this form, which the cycle has just updated. cycleDone is
// called even when no monitor is enabled.
void TMainForm::MonitorTimerTimer() {
    if (cycle_.running()) return;
    cycle_.run();
    printCycleLine();
    if (anyMonitorEnabled()) {
        history::LogRow sample = sessionSample(*this, services_.clock());
        if (HistoryForm != nullptr) HistoryForm->sampleAdded(sample);
        // Moved only now, after HistoryForm has been given the sample.
        sessionSamples_.add(std::move(sample));
    }
    if (steps_.cycleDone) steps_.cycleDone();
}

void TMainForm::HistoryMenuClick() {
    if (HistoryForm != nullptr) HistoryForm->open();
}

void TMainForm::LogTimerTimer() {
    log_.LogTimerTimer();
}

// Each tick flips the phase, so one full blink, lit and unlit, takes two ticks.
void TMainForm::BlinkTimerTimer() {
    tray_.setBlinking(true);
    alarms_.BlinkPhase = !alarms_.BlinkPhase;
    tray_.modify(alarms_.BlinkPhase, trayTip());
}

// Joins the texts now on the window: cells "A" and "B" with a visible status "C" give "DISK0 A |
// DISK1 B | C". The result is empty when RAID monitoring is off, which printCycleLine uses to
// leave the field out.
std::string shownRaidStates(const TMainFormDesign& form, const AppSettings& settings) {
    if (!settings.RaidMonitorEnable) return "";
    std::string states =
        "DISK0 " + form.StringGrid1->cell(1, 1) + " | DISK1 " + form.StringGrid1->cell(2, 1);
    if (form.RAIDStatus->visible()) states += " | " + form.RAIDStatus->caption();
    return states;
}

void TMainForm::printCycleLine() {
    auto* backend = services_.app.backend();
    if (backend == nullptr) return;
    const platform::LocalTime t = services_.clock().localTime();
    // One line a cycle for the whole run: built in place, not from temporaries.
    std::string line;
    // Room for a usual line in one allocation; a longer one still fits, as the string grows.
    line.reserve(160);
    // Writes exactly two digits and a separator: 7 becomes "07" through 7 / 10 % 10 = 0 and 7 % 10
    // = 7. Parts must lie between 0 and 99, as a hundreds digit would be lost.
    auto twoDigits = [&line](int part, char after) {
        line += static_cast<char>('0' + part / 10 % 10);
        line += static_cast<char>('0' + part % 10);
        line += after;
    };
    twoDigits(t.hour, ':');
    twoDigits(t.minute, ':');
    twoDigits(t.second, ' ');
    auto field = [&line](const char* name, const platform::Label* label) {
        line += name;
        line += label->caption();
    };
    field("CPU ", CPUTemperture_Lbl);
    field(" | SYS ", SYSTemperture_Lbl);
    field(" | FAN1 ", FAN1RPM_Lbl);
    field(" | FAN2 ", FAN2RPM_Lbl);
    field(" | 3.3V ", V3_Lbl);
    field(" | 5V ", V5_Lbl);
    field(" | 12V ", V12_Lbl);
    field(" | VCore ", VCore_Lbl);
    if (const std::string raid = shownRaidStates(*this, settings_); !raid.empty()) {
        line += " | ";
        line += raid;
    }
    field(" | ", Message_Lbl);
    backend->statusLine(line);
}

}  // namespace qmv::monitor
