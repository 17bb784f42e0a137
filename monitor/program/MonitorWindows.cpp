/*
 * Creates the windows on the wired subsystems and ties them together. The main window comes first,
 * because the mailer and the other windows take its alarms, cycle or samples as constructor
 * arguments. The later windows are then entered in the main form's pointers, through which it
 * reaches them.
 */
#include "monitor/program/MonitorWindows.h"

#include "monitor/notify/MessageForm.h"
#include "monitor/notify/mail/TestMail.h"
#include "monitor/shell/HistoryForm.h"
#include "monitor/shell/KRSetForm.h"

namespace qmv::monitor {

TMainForm& createMainWindow(platform::Form& root, SubsystemWiring& subsystems) {
    return root.make<TMainForm>(subsystems.services(), subsystems.state(), subsystems.settings(),
                                subsystems.tables(), subsystems.steps());
}

MainWindowMail::MainWindowMail(TMainForm& mainForm, SubsystemWiring& subsystems)
    : mailer_(mainForm, subsystems.settings(), subsystems.tables(), subsystems.state(),
              mainForm.alarms(), subsystems.services().app, subsystems.courier()) {
    RaidWiring& raid = subsystems.raid();
    // Asked through the callback when needed, so the mailer gets the RAID state of that moment and
    // not a copy from construction.
    mailer_.storageSystemFailed = [&raid] { return raid.storageSystemFailed(); };
    // The hook keeps this object's address, so the object must stay in place while cycles can
    // still run.
    mainForm.cycle().hooks.sendMail = [this](std::uint32_t alarmWord) {
        mailer_.sendAlarmReport(alarmWord);
    };
}

void createOtherWindows(platform::Form& root, SubsystemWiring& subsystems, TMainForm& mainForm) {
    StartupServices& services = subsystems.services();
    auto& setForm = root.make<TKRSetForm>(services, subsystems.state(), subsystems.settings(),
                                          subsystems.tables(), mainForm);
    platform::Application& app = services.app;
    MailCourier& courier = subsystems.courier();
    setForm.sendTestMail = [&app, &courier](const TestMailFields& mail) {
        MailTest(app, mail, courier);
    };
    auto& messageForm =
        root.make<TMessageForm>(subsystems.settings(), mainForm.alarms(), subsystems.tables());
    // Called explicitly here, before the main form receives its pointer to the window.
    messageForm.FormCreate();
    mainForm.MessageForm = &messageForm;
    mainForm.KRSetForm = &setForm;
    auto& historyForm =
        root.make<THistoryForm>(services, subsystems.settings(), mainForm.sessionSamples());
    mainForm.HistoryForm = &historyForm;
}

}  // namespace qmv::monitor
