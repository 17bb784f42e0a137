// The main window: start-up, the window procedure, the menus and closing.
#pragma once

#include <functional>
#include <memory>

#include "monitor/engine/AlarmState.h"
#include "monitor/engine/DataLog.h"
#include "monitor/engine/MonitorCycle.h"
#include "monitor/engine/SensorReadings.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/history/SessionBuffer.h"
#include "monitor/notify/MessageForm.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/settings/Wcdescomp.h"
#include "monitor/shell/TrayIcon.h"
#include "monitor/startup/ProcessState.h"
#include "monitor/startup/StartupServices.h"
#include "monitor/startup/StartupSteps.h"
#include "platform/ui/WindowMessage.h"

namespace qmv::monitor {

class THistoryForm;

class TMainForm : public TMainFormDesign {
  public:
    // Runs the start-up sequence; throws StartupAbort when it must end.
    TMainForm(platform::Component* owner, StartupServices& services, ProcessState& state,
              AppSettings& settings, LanguageTables& tables, StartupSteps steps);
    ~TMainForm() override;

    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void FormDestroy();
    void WndProc(platform::WindowMessage& message);

    void SetupMenuClick();
    void MinMenuClick();
    void ExitMenuClick();
    void MonitorPopupClick();
    void HistoryMenuClick();
    void StayOnTopClick();
    void MonitorTimerTimer();
    void LogTimerTimer();
    void BlinkTimerTimer();

    // The settings dialog and the popup alarm window, once the program created them.
    platform::Form* KRSetForm = nullptr;
    TMessageForm* MessageForm = nullptr;
    // The history window, once the program created it.
    THistoryForm* HistoryForm = nullptr;

    AlarmState& alarms() { return alarms_; }
    MonitorCycle& cycle() { return cycle_; }
    // The readings of the latest cycles, for the history window.
    const history::SessionBuffer& sessionSamples() const { return sessionSamples_; }
    DataLog& dataLog() { return log_; }

    TrayIcon& tray() { return tray_; }
    unsigned disableMessage() const { return disableMessage_; }
    unsigned enableMessage() const { return enableMessage_; }
    unsigned iconNotifyMessage() const { return iconNotifyMessage_; }
    std::filesystem::path languageFolder() const;

    // Shows a message box with title 1 as caption.
    int warn(int messageNumber, unsigned flags = 0);

    void HideToTray();
    void ShowTheWindow();
    void ApplyTransparency();
    void ApplyStayOnTop();
    void stopBlinking();

    TWCDESComp WCDESComp1;

  private:
    void determineWindowsVersion();
    void determineBitness();
    void prepareRaidGrids();
    bool anyMonitorEnabled() const;
    void trayCallback(intptr_t mouseMessage);
    void wireEvents();
    void printCycleLine();
    std::string trayTip() const;
    void markSimulatedReadings();

    StartupServices& services_;
    ProcessState& state_;
    AppSettings& settings_;
    LanguageTables& tables_;
    StartupSteps steps_;
    TrayIcon tray_;
    AlarmState alarms_;
    DataLog log_;
    MonitorCycle cycle_;
    history::SessionBuffer sessionSamples_;
    unsigned disableMessage_ = 0;
    unsigned enableMessage_ = 0;
    unsigned iconNotifyMessage_ = 0;
    platform::OsVersionInfo versionInfo_;
    platform::SystemInfo systemInfo_;
    // Set while closing so a Setup handler still waiting on the dialog
    // leaves the destroyed timers alone.
    std::shared_ptr<bool> closing_ = std::make_shared<bool>(false);
};

// The disks' cells and the volume's summary as the main window shows them,
// "DISK0 … | DISK1 …" and the summary when shown; empty while RAID is not
// monitored.
std::string shownRaidStates(const TMainFormDesign& form, const AppSettings& settings);

}  // namespace qmv::monitor
