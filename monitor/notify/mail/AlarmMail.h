// The alarm mail of the main window: MailTo and the monitor cycle's mail
// step, which reports the raised alarms as an HTML mail. The report is built
// in the cycle; the mail thread sends it, and its outcome comes back to the
// loop after the cycle has returned.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "monitor/engine/AlarmState.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/notify/mail/MailCourier.h"
#include "monitor/notify/mail/MailTransport.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/ProcessState.h"
#include "platform/app/Application.h"

namespace qmv::monitor {

class AlarmMailer {
  public:
    AlarmMailer(TMainFormDesign& form, AppSettings& settings, const LanguageTables& tables,
                const ProcessState& state, AlarmState& alarms, platform::Application& app,
                MailCourier& courier, MailTransport transport = {});

    // The cycle's mail step: the report of alarmWord to the "SendTo"
    // recipients, with the server, user, subject and password of the settings.
    void sendAlarmReport(std::uint32_t alarmWord);

    // Hands one HTML mail with the sender display name "QMV Alarm" to the
    // mail thread and puts message 102 on the message line. When the server
    // took it: message 104 there. After a failure: the in-memory "E-mail
    // Alarm" flag is cleared and message 143 shown with the reason, one box
    // at a time; failures while it is open only reach the debug output.
    void MailTo(const std::string& host, const std::string& userName, const std::string& body,
                const std::string& subject, const std::string& recipients,
                const std::string& password);

    // True when the storage box's system failed to open; its RAID lines are
    // then left out of the report. Unset: it never failed.
    std::function<bool()> storageSystemFailed;

  private:
    void delivered(const MailCourier::Failure& failure);
    void warn(const std::string& reason);
    void showOnMessageLine(int messageNumber);

    TMainFormDesign& form_;
    AppSettings& settings_;
    const LanguageTables& tables_;
    const ProcessState& state_;
    AlarmState& alarms_;
    platform::Application& app_;
    MailCourier& courier_;
    MailTransport transport_;
    bool warningOpen_ = false;
    int failuresWhileOpen_ = 0;
};

}  // namespace qmv::monitor
