// The monitor's windows on the wired subsystems: the main window, whose
// constructor runs start-up, its alarm mails, and the settings dialog, the
// popup alarm window and the history window that belong to it.
#pragma once

#include "monitor/notify/mail/AlarmMail.h"
#include "monitor/program/SubsystemWiring.h"
#include "monitor/shell/MainForm.h"
#include "platform/ui/Form.h"

namespace qmv::monitor {

// Start-up runs here; a step that ends the program throws StartupAbort.
TMainForm& createMainWindow(platform::Form& root, SubsystemWiring& subsystems);

// The main window's cycle mails its alarm reports through this, to the mail
// thread, for as long as it lives.
class MainWindowMail {
  public:
    MainWindowMail(TMainForm& mainForm, SubsystemWiring& subsystems);
    MainWindowMail(const MainWindowMail&) = delete;
    MainWindowMail& operator=(const MainWindowMail&) = delete;

  private:
    AlarmMailer mailer_;
};

// Once the main window was created: the settings dialog (with its test
// mail), the popup alarm window and the history window.
void createOtherWindows(platform::Form& root, SubsystemWiring& subsystems, TMainForm& mainForm);

}  // namespace qmv::monitor
