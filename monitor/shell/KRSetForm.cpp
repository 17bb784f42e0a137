/*
 * Runs the settings dialog: FormShow() copies the shared settings into the controls, and
 * OK_cmdClick() checks the entries, copies them back and saves them. Tables of member pointers
 * pair each control with its AppSettings field, so loading, checking and copying follow the same
 * pairs. The chip code and the absent readings decide which rows can be used, and on a chip
 * without a 5 V sensor the stored 5 V values pass through untouched. Settings, message tables and
 * main window are shared by reference, so accepted values and a new language take effect in the
 * running program before the file is written.
 */
#include "monitor/shell/KRSetForm.h"

#include <initializer_list>
#include <optional>

#include "monitor/engine/DataLogFolder.h"
#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/settings/Language.h"
#include "monitor/settings/SettingsFile.h"
#include "platform/desktop/Desktop.h"
#include "platform/text/Convert.h"

namespace qmv::monitor {

namespace {

using platform::CheckBox;
using platform::Edit;
using Design = TKRSetFormDesign;
namespace mb = platform::mb;

// Backspace reaches the key handlers as a character; if they did not let it through, it could not
// delete anything.
constexpr char kBackspace = 8;

// Numbers into the language tables. The text is looked up when a message is shown, so it follows
// the current language.
constexpr int kMsgDetectTimeNotInteger = 12;
constexpr int kMsgDetectTimeTooShort = 13;
constexpr int kMsgSmtpEmpty = 37;
constexpr int kMsgSendToEmpty = 38;
constexpr int kMsgSubjectEmpty = 39;
constexpr int kMsgRecordTimeEmpty = 40;
constexpr int kMsgRecordTimeRange = 41;
constexpr int kMsgMaxRecordTimeEmpty = 124;
constexpr int kMsgMaxRecordTimeRange = 125;
constexpr int kMsgEmailValueTooLong = 151;
constexpr int kMsgSslPortEmpty = 126;
constexpr int kMsgFolderNotOpened = 150;

constexpr std::int32_t kShortestDetectTime = 1000;
// Must stay the same number as kShortestDetectTime: one is compared with the entry, the other is
// written into the edit when the entry is too low.
constexpr const char* kShortestDetectTimeText = "1000";
constexpr std::int32_t kShortestRecordTime = 1;
constexpr std::int32_t kLongestRecordTime = 600;
constexpr std::int32_t kLongestMaxRecordTime = 45;

// The whole-number fields in the order they are loaded and checked, each
// with the message that refuses it.
struct IntegerField {
    // Pointers to members, so one table serves any form and settings object: this->*f.edit is the
    // control and settings_.*f.field its value.
    Edit* Design::*edit;
    std::int32_t AppSettings::*field;
    int message;
};

// The order decides which message comes first when several fields are wrong.
const IntegerField kLimitFields[] = {
    {&Design::MaxLocal_Edit, &AppSettings::LocalMax, 14},
    {&Design::MinLocal_Edit, &AppSettings::LocalMin, 15},
    {&Design::MaxCPU_Edit, &AppSettings::CpuMax, 16},
    {&Design::MinCPU_Edit, &AppSettings::CpuMin, 17},
    {&Design::MaxSYS_Edit, &AppSettings::SysMax, 18},
    {&Design::MinSYS_Edit, &AppSettings::SysMin, 19},
    {&Design::MaxFAN1_Edit, &AppSettings::Fan1Max, 20},
    {&Design::MinFAN1_Edit, &AppSettings::Fan1Min, 21},
    {&Design::MaxFAN2_Edit, &AppSettings::Fan2Max, 22},
    {&Design::MinFAN2_Edit, &AppSettings::Fan2Min, 23},
};

const IntegerField kToleranceFields[] = {
    {&Design::LocalTolerance_Edit, &AppSettings::LocalTolerance, 24},
    {&Design::CPUTolerance_Edit, &AppSettings::CpuTolerance, 25},
    {&Design::SYSTolerance_Edit, &AppSettings::SysTolerance, 26},
    {&Design::FAN1Tolerance_Edit, &AppSettings::Fan1Tolerance, 27},
    {&Design::FAN2Tolerance_Edit, &AppSettings::Fan2Tolerance, 28},
};

// Voltage windows are text; they are only required to be filled in.
struct VoltageField {
    Edit* Design::*edit;
    std::string AppSettings::*field;
    int message;
    // Rows marked true are skipped by loading, checking and copying when the chip has no 5 V
    // sensor, which leaves the stored limits in settings_ as they were.
    bool fiveVolt;
};

const VoltageField kVoltageFields[] = {
    {&Design::MaxV3_Edit, &AppSettings::V33Max, 29, false},
    {&Design::MinV3_Edit, &AppSettings::V33Min, 30, false},
    {&Design::MaxV5_Edit, &AppSettings::V5Max, 31, true},
    {&Design::MinV5_Edit, &AppSettings::V5Min, 32, true},
    {&Design::MaxV12_Edit, &AppSettings::V12Max, 33, false},
    {&Design::MinV12_Edit, &AppSettings::V12Min, 34, false},
    {&Design::MaxVcore_Edit, &AppSettings::VcoreMax, 35, false},
    {&Design::MinVcore_Edit, &AppSettings::VcoreMin, 36, false},
};

struct TextField {
    Edit* Design::*edit;
    std::string AppSettings::*field;
};

// Loaded and copied as plain text. Which of them may not be empty is decided by name in
// fieldsAreValid(); the user name, the password and the popup text may be.
const TextField kEmailFields[] = {
    {&Design::SMTP_Edit, &AppSettings::Smtp},
    {&Design::SMTPName_Edit, &AppSettings::SmtpName},
    {&Design::SMTPPassword_Edit, &AppSettings::SmtpPassword},
    {&Design::ToAddress_Edit, &AppSettings::SendTo},
    {&Design::MailSubject_Edit, &AppSettings::MailSubject},
    {&Design::AlarmMessage_Edit, &AppSettings::PopupText},
};

struct Flag {
    CheckBox* Design::*box;
    bool AppSettings::*field;
    // A box marked true is left out by loadCheckBoxes(); loadVoltageFields() sets it, and only if
    // the sensor exists.
    bool fiveVolt;
};

const Flag kMonitorFlags[] = {
    {&Design::TempertureDetect_chk, &AppSettings::TemperatureMonitorEnable, false},
    {&Design::FANDetect_chk, &AppSettings::FanMonitorEnable, false},
    {&Design::VolDetect_chk, &AppSettings::VoltageMonitorEnable, false},
    {&Design::RAIDDetect_chk, &AppSettings::RaidMonitorEnable, false},
};

const Flag kAlarmFlags[] = {
    {&Design::AlarmLocal_chk, &AppSettings::LocalAlarmEnable, false},
    {&Design::AlarmCPU_chk, &AppSettings::CpuAlarmEnable, false},
    {&Design::AlarmSYS_chk, &AppSettings::SysAlarmEnable, false},
    {&Design::AlarmFAN1_chk, &AppSettings::Fan1AlarmEnable, false},
    {&Design::AlarmFAN2_chk, &AppSettings::Fan2AlarmEnable, false},
    {&Design::AlarmV3_chk, &AppSettings::V33AlarmEnable, false},
    {&Design::AlarmV5_chk, &AppSettings::V5AlarmEnable, true},
    {&Design::AlarmV12_chk, &AppSettings::V12AlarmEnable, false},
    {&Design::AlarmVcore_chk, &AppSettings::VcoreAlarmEnable, false},
    {&Design::Alarm_Popup_Msg_chk, &AppSettings::PopupMessageAlarm, false},
    {&Design::Alarm_Popup_Window_chk, &AppSettings::PopupWindowAlarm, false},
    {&Design::Alarm_Email_chk, &AppSettings::EmailAlarm, false},
    {&Design::LogEnable_chk, &AppSettings::LogEnable, false},
};

// Each check box enables the edits that only matter while it is checked.
struct Dependents {
    CheckBox* Design::*box;
    // An initializer_list only refers to its elements. The arrays behind these tables live as long
    // as the tables themselves, which is why a click handler may keep a copy of a row; a row built
    // inside a function would leave such a copy dangling.
    std::initializer_list<Edit * Design::*> edits;
};

// Used twice: wireEvents() applies a row when its box is clicked, and enableDependentEdits()
// applies all rows when the dialog is shown. An edit added here follows its box in both cases.
const Dependents kDependents[] = {
    {&Design::AlarmLocal_chk,
     {&Design::MaxLocal_Edit, &Design::MinLocal_Edit, &Design::LocalTolerance_Edit}},
    {&Design::AlarmCPU_chk,
     {&Design::MaxCPU_Edit, &Design::MinCPU_Edit, &Design::CPUTolerance_Edit}},
    {&Design::AlarmSYS_chk,
     {&Design::MaxSYS_Edit, &Design::MinSYS_Edit, &Design::SYSTolerance_Edit}},
    {&Design::AlarmFAN1_chk,
     {&Design::MaxFAN1_Edit, &Design::MinFAN1_Edit, &Design::FAN1Tolerance_Edit}},
    {&Design::AlarmFAN2_chk,
     {&Design::MaxFAN2_Edit, &Design::MinFAN2_Edit, &Design::FAN2Tolerance_Edit}},
    {&Design::AlarmV3_chk, {&Design::MaxV3_Edit, &Design::MinV3_Edit}},
    {&Design::AlarmV5_chk, {&Design::MaxV5_Edit, &Design::MinV5_Edit}},
    {&Design::AlarmV12_chk, {&Design::MaxV12_Edit, &Design::MinV12_Edit}},
    {&Design::AlarmVcore_chk, {&Design::MaxVcore_Edit, &Design::MinVcore_Edit}},
    {&Design::Alarm_Email_chk,
     {&Design::SMTP_Edit, &Design::ToAddress_Edit, &Design::MailSubject_Edit}},
    {&Design::LogEnable_chk, {&Design::LogTime_Edit}},
};

// Each reading's row: its alarm check box and window edits. A row the chip
// has no sensor for (ChipCapabilities: no 5 V on the 0x5C chip, one fan on
// the 0x98, no second fan on the 0x97), or a reading this computer does not
// offer, is disabled whatever the settings say.
struct ReadingRow {
    Item item;
    CheckBox* Design::*box;
    std::initializer_list<Edit * Design::*> edits;
};

const ReadingRow kReadingRows[] = {
    {Item::Local, &Design::AlarmLocal_chk, {&Design::MinLocal_Edit, &Design::MaxLocal_Edit}},
    {Item::Cpu, &Design::AlarmCPU_chk, {&Design::MinCPU_Edit, &Design::MaxCPU_Edit}},
    {Item::Sys, &Design::AlarmSYS_chk, {&Design::MinSYS_Edit, &Design::MaxSYS_Edit}},
    {Item::Fan1, &Design::AlarmFAN1_chk, {&Design::MinFAN1_Edit, &Design::MaxFAN1_Edit}},
    {Item::Fan2, &Design::AlarmFAN2_chk, {&Design::MinFAN2_Edit, &Design::MaxFAN2_Edit}},
    {Item::V33, &Design::AlarmV3_chk, {&Design::MinV3_Edit, &Design::MaxV3_Edit}},
    {Item::V12, &Design::AlarmV12_chk, {&Design::MinV12_Edit, &Design::MaxV12_Edit}},
    {Item::Vcore, &Design::AlarmVcore_chk, {&Design::MinVcore_Edit, &Design::MaxVcore_Edit}},
    {Item::V5, &Design::AlarmV5_chk, {&Design::MinV5_Edit, &Design::MaxV5_Edit}},
};

// Edits that take whole numbers only, beside the limits and tolerances.
const std::initializer_list<Edit* Design::*> kDigitEdits = {&Design::LogTime_Edit,
                                                            &Design::LogMaxTime_Edit};

bool isDigit(char key) {
    // A plain range test accepts any char value, while std::isdigit is undefined for negative
    // ones.
    return key >= '0' && key <= '9';
}

// Replaces one occurrence at most and leaves a text without the separator unchanged: "1.2.3" with
// "," for '.' becomes "1,2.3".
void replaceFirst(std::string& text, char separator, const std::string& replacement) {
    if (const auto pos = text.find(separator); pos != std::string::npos) {
        text.replace(pos, 1, replacement);
    }
}

}  // namespace

// The references are kept, so services, state, settings, tables and main window must outlive the
// dialog. openFolder starts as the platform's function and can be replaced by another callable.
TKRSetForm::TKRSetForm(platform::Component* owner, StartupServices& services,
                       const ProcessState& state, AppSettings& settings, LanguageTables& tables,
                       platform::Form& mainWindow)
    : TKRSetFormDesign(owner),
      openFolder(platform::openFolder),
      services_(services),
      state_(state),
      settings_(settings),
      tables_(tables),
      mainWindow_(mainWindow) {
    wireEvents();
    FormCreate();
}

void TKRSetForm::wireEvents() {
    onShow = [this](platform::Form&) { FormShow(); };
    onHide = [this](platform::Form&) { FormHide(); };
    OK_cmd->onClick = [this](platform::Control&) { OK_cmdClick(); };
    Cancel_cmd->onClick = [this](platform::Control&) { Cancel_cmdClick(); };
    TransparentTrackBar->onChange = [this](platform::Control&) { TransparentTrackBarChange(); };
    OpenLog_cmd->onClick = [this](platform::Control&) { OpenLog_cmdClick(); };
    PCName_lbl->onClick = [this](platform::Control&) { PCName_lblClick(); };
    Test_cmd->onClick = [this](platform::Control&) { Test_cmdClick(); };
    ChangePass_chk->onClick = [this](platform::Control&) { ChangePass_chkClick(); };
    Password_OK_cmd->onClick = [this](platform::Control&) { Password_OK_cmdClick(); };

    for (const Dependents& d : kDependents) {
        CheckBox* box = this->*d.box;
        // The row is captured by value, and the box is read at the time of the click, so the edits
        // follow its new state.
        box->onClick = [this, d](platform::Control&) {
            for (auto edit : d.edits) (this->*edit)->setEnabled((this->*d.box)->checked());
        };
    }

    auto digitsOnly = [](platform::Control&, char& key) {
        // Setting the key to 0 drops it. A minus sign is dropped too, so only digits can be typed
        // into these fields.
        if (!isDigit(key) && key != kBackspace) key = 0;
    };
    for (const auto& f : kLimitFields) (this->*f.edit)->onKeyPress = digitsOnly;
    for (const auto& f : kToleranceFields) (this->*f.edit)->onKeyPress = digitsOnly;
    for (auto edit : kDigitEdits) (this->*edit)->onKeyPress = digitsOnly;
    // Voltages also take the user's decimal separator, and no other.
    for (const auto& f : kVoltageFields) {
        (this->*f.edit)->onKeyPress = [this](platform::Control&, char& key) {
            const std::string& decimal = settings_.LocaleDecimal;
            // With "," as the separator a typed ',' passes and '.' is dropped. An empty or longer
            // separator matches no key, which leaves digits and backspace.
            const bool separator = decimal.size() == 1 && key == decimal.front();
            if (!isDigit(key) && key != kBackspace && !separator) key = 0;
        };
    }
}

void TKRSetForm::FormCreate() {
    // The port relies on the control's own digit filter, so it is not listed in kDigitEdits.
    SSLPort_Edit->digitsOnly = true;
    SSLPort_Edit->rightAligned = true;
}

std::filesystem::path TKRSetForm::languageFolder() const {
    return services_.programFolder() / "Lang";
}

bool TKRSetForm::hasFiveVoltSensor() const {
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // argument, and hides the namespace function.
    return monitor::hasFiveVoltSensor(state_.ChipCode);
}

void TKRSetForm::showMessage(int messageNumber) {
    services_.app.messageBox(tables_.message(messageNumber), services_.app.title, mb::Ok);
}

// ---- Showing -------------------------------------------------------------

void TKRSetForm::FormShow() {
    // Every showing starts with the e-mail group covered.
    coverEmailGroup();
    loadIntegerFields();
    loadVoltageFields();
    for (const auto& f : kToleranceFields) {
        (this->*f.edit)->setText(std::to_string(settings_.*f.field));
    }
    loadLanguage();
    loadEmailFields();
    loadCheckBoxes();
    // Has to follow loadCheckBoxes(), because it reads the checked state of the boxes just loaded.
    enableDependentEdits();
    // Has to come last: it only disables, and enableDependentEdits() after it would open the edits
    // of a missing sensor again wherever the box is checked.
    applyChipCodeRules();
}

void TKRSetForm::loadIntegerFields() {
    DetectTime_Edit->setText(std::to_string(settings_.DetectTime));
    for (const auto& f : kLimitFields) {
        (this->*f.edit)->setText(std::to_string(settings_.*f.field));
    }
}

void TKRSetForm::loadVoltageFields() {
    for (const auto& f : kVoltageFields) {
        if (f.fiveVolt && !hasFiveVoltSensor()) continue;
        (this->*f.edit)->setText(settings_.*f.field);
    }
    // Set here because loadCheckBoxes() passes over the 5 V box.
    if (hasFiveVoltSensor()) AlarmV5_chk->setChecked(settings_.V5AlarmEnable);
}

void TKRSetForm::loadLanguage() {
    // The list is filled at every showing, so without clearing it the names would pile up.
    Language_cmb->clear();
    TransparentTrackBar->setPosition(settings_.Transparent);
    Language_cmb->setText(settings_.Language);
    // Captions are applied at every showing from the language in the settings, so a choice dropped
    // with Cancel leaves no trace in them.
    ApplyDialogLanguage(*this, languageFolder(), settings_.Language);
    // The callback lets the application process its messages during the listing, so other handlers
    // can run before this method returns.
    for (const std::string& name :
         ListLanguages(languageFolder(), [this] { services_.app.processMessages(); })) {
        Language_cmb->addItem(name);
    }
}

void TKRSetForm::loadEmailFields() {
    for (const auto& f : kEmailFields) (this->*f.edit)->setText(settings_.*f.field);
    SSLEnable_chk->setChecked(settings_.Authentication);
    SSLPort_Edit->setText(std::to_string(settings_.SslPort));
    SSLEncry_cmb->setItemIndex(settings_.Encryption);
}

void TKRSetForm::loadCheckBoxes() {
    for (const auto& f : kMonitorFlags) (this->*f.box)->setChecked(settings_.*f.field);
    // RaidKind 0 locks the box but keeps its check mark, so copyCheckBoxes() writes the stored
    // setting back unchanged.
    RAIDDetect_chk->setEnabled(state_.RaidKind != 0);
    for (const auto& f : kAlarmFlags) {
        if (!f.fiveVolt) (this->*f.box)->setChecked(settings_.*f.field);
    }
    LogTime_Edit->setText(std::to_string(settings_.RecordTime));
    LogMaxTime_Edit->setText(std::to_string(settings_.MaxRecordTime));
}

void TKRSetForm::enableDependentEdits() {
    // Applies the rule of the click handlers directly, so the result does not depend on
    // setChecked() raising a click.
    for (const Dependents& d : kDependents) {
        for (auto edit : d.edits) (this->*edit)->setEnabled((this->*d.box)->checked());
    }
}

void TKRSetForm::applyChipCodeRules() {
    // A row is open only if the chip offers it and this computer does not lack it. With dialog
    // rows 0111 and absent readings 0010, the rows 0101 remain.
    const ItemSet open = chipCapabilities(state_.ChipCode).dialogRows & ~state_.AbsentReadings;
    for (const ReadingRow& row : kReadingRows) {
        // Open rows are left alone, so they keep the state their check box gave them. For a closed
        // row the box is disabled as well as the edits, since a click on it would enable the edits
        // again.
        if (has(static_cast<ItemSet>(open), row.item)) continue;
        (this->*row.box)->setEnabled(false);
        for (auto edit : row.edits) (this->*edit)->setEnabled(false);
    }
}

void TKRSetForm::FormHide() {
    // However the dialog closed, the next showing finds the group covered
    // and no password left in the panel.
    coverEmailGroup();
}

// ---- Controls ------------------------------------------------------------

void TKRSetForm::TransparentTrackBarChange() {
    // The hint shows the position as a number while the slider moves; settings_.Transparent
    // changes only in copyCheckBoxes().
    TransparentTrackBar->setHint(std::to_string(TransparentTrackBar->position()));
}

void TKRSetForm::OpenLog_cmdClick() {
    std::filesystem::path folder = dataLogFolder(services_.host);
    // Without a log folder the program folder is opened instead.
    if (folder.empty()) folder = services_.programFolder();
    // An unset openFolder counts as a failure, so the user still gets the message with the path.
    if (openFolder && openFolder(folder)) return;
    services_.app.messageBox(tables_.message(kMsgFolderNotOpened) + "\n" + folder.string(),
                             services_.app.title, mb::Ok | mb::IconWarning);
}

void TKRSetForm::PCName_lblClick() {
    // On a computer named PC1, the subject "Alarm" becomes "[PC1] Alarm". Only the edit changes;
    // the setting follows with OK.
    MailSubject_Edit->setText("[" + services_.host.computerName() + "] " +
                              MailSubject_Edit->text());
}

// Takes the values from the controls, not from settings_, so entries can be tried before they are
// accepted. None of the checks of OK run here, and the port is handed over as text.
void TKRSetForm::Test_cmdClick() {
    TestMailFields mail;
    mail.host = SMTP_Edit->text();
    mail.userName = SMTPName_Edit->text();
    mail.recipients = ToAddress_Edit->text();
    mail.portText = SSLPort_Edit->text();
    mail.password = SMTPPassword_Edit->text();
    mail.authentication = SSLEnable_chk->checked();
    mail.encryption = SSLEncry_cmb->itemIndex();
    // Without a handler the click does nothing.
    if (sendTestMail) sendTestMail(mail);
}

// ---- OK and Cancel -------------------------------------------------------

void TKRSetForm::OK_cmdClick() {
    // Nothing in settings_ has changed up to this point, whether a check refuses an entry or a
    // conversion throws.
    if (!fieldsAreValid()) return;
    copyFields();
    // The language is not part of copyFields(), because this step still needs the old value in
    // settings_.Language to detect a change.
    switchLanguageIfChanged();
    copyCheckBoxes();
    // A failed write ends the handler here: the dialog stays open with the
    // new values in memory, and the file is as it was.
    SaveSettings(settings_, state_.ChipCode);
    coverEmailGroup();
    close();
}

void TKRSetForm::Cancel_cmdClick() {
    // settings_ was never touched, and the next FormShow() overwrites whatever was typed.
    coverEmailGroup();
    close();
}

// The checks in the order the user meets their messages; the first failure
// shows its message and keeps the dialog open.
bool TKRSetForm::fieldsAreValid() {
    // Returns false itself, so each check can show its message and leave in a single return
    // statement.
    auto refuse = [this](int message) {
        showMessage(message);
        return false;
    };
    const auto detectTime = platform::tryStrToInt(DetectTime_Edit->text());
    if (!detectTime) return refuse(kMsgDetectTimeNotInteger);
    // An entry of 500 is replaced by "1000" and still refused, so the user sees the corrected
    // value and has to confirm it with OK.
    if (*detectTime < kShortestDetectTime) {
        DetectTime_Edit->setText(kShortestDetectTimeText);
        return refuse(kMsgDetectTimeTooShort);
    }
    for (const auto& f : kLimitFields) {
        if (!platform::tryStrToInt((this->*f.edit)->text())) return refuse(f.message);
    }
    for (const auto& f : kToleranceFields) {
        // The converted number is dropped here; copyFields() converts the same text again once all
        // checks have passed.
        if (!platform::tryStrToInt((this->*f.edit)->text())) return refuse(f.message);
    }
    for (const auto& f : kVoltageFields) {
        // On a chip without the sensor these edits were never loaded and are disabled, so an empty
        // one would block OK with no way to fill it in.
        if (f.fiveVolt && !hasFiveVoltSensor()) continue;
        if ((this->*f.edit)->text().empty()) return refuse(f.message);
    }
    // The server, port, recipient and subject are required even while the e-mail alarm is switched
    // off.
    if (SMTP_Edit->text().empty()) return refuse(kMsgSmtpEmpty);
    if (SSLPort_Edit->text().empty()) return refuse(kMsgSslPortEmpty);
    if (ToAddress_Edit->text().empty()) return refuse(kMsgSendToEmpty);
    if (MailSubject_Edit->text().empty()) return refuse(kMsgSubjectEmpty);
    // The e-mail texts are stored encrypted; one the settings file would cut
    // at the next start is not saved.
    for (const platform::Edit* edit :
         {SMTP_Edit, SMTPName_Edit, SMTPPassword_Edit, ToAddress_Edit, MailSubject_Edit}) {
        if (!keptWholeEncrypted(edit->text())) return refuse(kMsgEmailValueTooLong);
    }

    // The log times are converted even while logging is off; text that is
    // no number ends the handler with the conversion error.
    const bool logging = LogEnable_chk->checked();
    // The message for an empty field appears only while logging is on. With logging off, an empty
    // text goes on to strToInt() below and ends in its conversion error.
    if (logging && LogTime_Edit->text().empty()) return refuse(kMsgRecordTimeEmpty);
    const std::int32_t recordTime = platform::strToInt(LogTime_Edit->text());
    // Both ends are allowed: 1 and 600 pass, 0 and 601 are refused.
    if (recordTime > kLongestRecordTime || recordTime < kShortestRecordTime) {
        return refuse(kMsgRecordTimeRange);
    }
    if (logging && LogMaxTime_Edit->text().empty()) return refuse(kMsgMaxRecordTimeEmpty);
    // 45 passes and 46 is refused, also while logging is off.
    if (platform::strToInt(LogMaxTime_Edit->text()) > kLongestMaxRecordTime) {
        return refuse(kMsgMaxRecordTimeRange);
    }
    return true;
}

void TKRSetForm::copyFields() {
    // The one field the checks do not convert: a port too large for a number
    // stops here, before anything is copied.
    const std::int32_t sslPort = platform::strToInt(SSLPort_Edit->text());
    // From here on the numbers have already been converted once in fieldsAreValid(), so no
    // conversion error can leave settings_ half copied. A new number field needs a check there, or
    // a conversion before this line as for the port.
    settings_.DetectTime = platform::strToInt(DetectTime_Edit->text());
    for (const auto& f : kLimitFields) {
        settings_.*f.field = platform::strToInt((this->*f.edit)->text());
    }
    for (const auto& f : kToleranceFields) {
        settings_.*f.field = platform::strToInt((this->*f.edit)->text());
    }
    for (const auto& f : kVoltageFields) {
        // The edits do not hold the stored values on such a chip, so copying them would overwrite
        // the 5 V limits.
        if (f.fiveVolt && !hasFiveVoltSensor()) continue;
        std::string value = (this->*f.edit)->text();
        // Without a locale separator the text stays as typed: dropping its
        // separator would scale the threshold.
        if (!settings_.LocaleDecimal.empty()) {
            // Either separator ends up as the locale's. With ",", "3.3" becomes "3,3" and the
            // second call replaces the comma by itself; with ".", the first call changes nothing
            // and the second turns "3,3" into "3.3".
            replaceFirst(value, '.', settings_.LocaleDecimal);
            replaceFirst(value, ',', settings_.LocaleDecimal);
        }
        settings_.*f.field = value;
    }
    for (const auto& f : kEmailFields) settings_.*f.field = (this->*f.edit)->text();
    settings_.Authentication = SSLEnable_chk->checked();
    settings_.SslPort = sslPort;
    settings_.Encryption = SSLEncry_cmb->itemIndex();
    // Copied whether or not logging is enabled, so the times are kept for when it is switched on
    // again.
    settings_.RecordTime = platform::strToInt(LogTime_Edit->text());
    settings_.MaxRecordTime = platform::strToInt(LogMaxTime_Edit->text());
}

// Captions and tables are read again only when another language was chosen.
void TKRSetForm::switchLanguageIfChanged() {
    const std::string chosen = Language_cmb->text();
    if (chosen != settings_.Language) {
        ApplyDialogLanguage(*this, languageFolder(), chosen);
        ApplyMainWindowLanguage(mainWindow_, languageFolder(), chosen);
        // The tables must be reloaded before the RAID status is looked up below, or the label
        // would get its text in the old language.
        LoadMessages(tables_, mainWindow_, languageFolder(), chosen, services_.host);
        // The language gave RAIDStatus its designed caption; the reason why
        // RAID monitoring is off stays, now in the new language.
        auto* raidStatus = mainWindow_.find<platform::Label>("RAIDStatus");
        // Message number 0 means there is no reason to show, and a main window without this label
        // is accepted.
        if (state_.RaidStatusMessage != 0 && raidStatus != nullptr) {
            raidStatus->setCaption(tables_.message(state_.RaidStatusMessage));
        }
    }
    // Assigned after the reload, so an exception on the way leaves the old language in the
    // settings and the next OK tries again.
    settings_.Language = chosen;
}

void TKRSetForm::copyCheckBoxes() {
    settings_.Transparent = TransparentTrackBar->position();
    for (const auto& f : kMonitorFlags) settings_.*f.field = (this->*f.box)->checked();
    for (const auto& f : kAlarmFlags) {
        // Without the sensor the 5 V box was never loaded, so its state says nothing about the
        // setting and the stored value is kept.
        if (!f.fiveVolt || hasFiveVoltSensor()) settings_.*f.field = (this->*f.box)->checked();
    }
}

}  // namespace qmv::monitor
