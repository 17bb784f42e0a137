// The alarm mail of the main window: MailTo and the monitor cycle's mail
// step, which reports the raised alarms as an HTML mail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "monitor/engine/AlarmState.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/notify/mail/MailTransport.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/shell/ProcessState.h"
#include "platform/app/Application.h"

namespace qmv::monitor {

class AlarmMailer {
  public:
    AlarmMailer(TMainFormDesign& form, AppSettings& settings, const LanguageTables& tables,
                const ProcessState& state, AlarmState& alarms, platform::Application& app,
                MailTransport transport = {});

    // The cycle's mail step: the report of alarmWord to the "SendTo"
    // recipients, with the server, user, subject and password of the settings.
    void sendAlarmReport(std::uint32_t alarmWord);

    // Sends one HTML mail with the sender display name "QMV Alarm". Returns 1
    // when the server took it, 0 after a failure: the in-memory "E-mail
    // Alarm" flag is then cleared and message 143 shown.
    int MailTo(const std::string& host, const std::string& userName, const std::string& body,
               const std::string& subject, const std::string& recipients,
               const std::string& password);

    // True when the storage box's system failed to open; its RAID lines are
    // then left out of the report. Unset: it never failed.
    std::function<bool()> storageSystemFailed;

  private:
    void showOnMessageLine(int messageNumber);

    TMainFormDesign& form_;
    AppSettings& settings_;
    const LanguageTables& tables_;
    const ProcessState& state_;
    AlarmState& alarms_;
    platform::Application& app_;
    MailTransport transport_;
};

}  // namespace qmv::monitor
