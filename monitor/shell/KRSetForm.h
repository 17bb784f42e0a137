// The settings dialog: loads AppSettings into the design's controls when
// shown, checks and copies them back on OK and saves the file, and keeps the
// e-mail group under the administrator password panel until it is opened.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "monitor/forms/KRSetFormDesign.h"
#include "monitor/notify/mail/TestMail.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/ProcessState.h"
#include "monitor/startup/StartupServices.h"

namespace qmv::monitor {

class TKRSetForm : public TKRSetFormDesign {
  public:
    // mainWindow receives the captions and the caption line of a language
    // switch; the dialog lives as long as the program.
    TKRSetForm(platform::Component* owner, StartupServices& services, const ProcessState& state,
               AppSettings& settings, LanguageTables& tables, platform::Form& mainWindow);

    void FormCreate();
    void FormShow();
    void FormHide();
    void OK_cmdClick();
    void Cancel_cmdClick();
    void TransparentTrackBarChange();
    void OpenLog_cmdClick();
    void PCName_lblClick();
    void Test_cmdClick();
    // The password panel.
    void ChangePass_chkClick();
    void Password_OK_cmdClick();

    // Hands the Test button's mail over: the program sets MailTest on its
    // mail thread here.
    std::function<void(const TestMailFields&)> sendTestMail;
    // Shows a folder in the desktop's file manager; false when it cannot.
    std::function<bool(const std::filesystem::path&)> openFolder;

  private:
    void wireEvents();
    void loadIntegerFields();
    void loadVoltageFields();
    void loadLanguage();
    void loadEmailFields();
    void loadCheckBoxes();
    void enableDependentEdits();
    void applyChipCodeRules();
    bool fieldsAreValid();
    void copyFields();
    void switchLanguageIfChanged();
    void copyCheckBoxes();
    void coverEmailGroup();
    void uncoverEmailGroup();
    bool changePassword();
    void showMessage(int messageNumber);
    std::filesystem::path languageFolder() const;
    bool hasFiveVoltSensor() const;

    StartupServices& services_;
    const ProcessState& state_;
    AppSettings& settings_;
    LanguageTables& tables_;
    platform::Form& mainWindow_;
};

}  // namespace qmv::monitor
