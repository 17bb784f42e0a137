// The settings dialog on the component model: loading, the checks of OK in
// their order, the copy and the save, the language switch, the controls'
// handlers, the opening sequence of the main window, and the administrator
// password panel over the e-mail group.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/settings/SettingsFile.h"
#include "monitor/shell/KRSetForm.h"
#include "monitor/shell/MainForm.h"
#include "tests/monitor/notify/mail/LoopbackSmtpServer.h"
#include "tests/monitor/shell/MainWindowRig.h"

namespace qmv::monitor {
namespace {

// Names the same file as the rig's kUserSettings, relative to the temporary folder. Both have to
// agree, since writeSettings() writes through one and file() reads through the other.
constexpr const char* kIni = "appdata/QMV ORVESTA/QMV ORVESTA.ini";

// Holds a main window and a settings dialog wired together as in the program. start() creates both
// and leaves the dialog hidden, open() shows it as well, and the helpers below act on it through
// clicks and keys. What OK has stored is checked in two ways, in the settings in memory and by
// reading the file again.
class SettingsDialogTest : public ::testing::Test, protected test_support::MainWindowRig {
  protected:
    SettingsDialogTest() { p.app.title = "QMV ORVESTA"; }

    // Without a file of its own the user has the defaults, whose record time
    // of 0 minutes the dialog refuses; the fixture starts from 1 minute.
    TKRSetForm& start(const std::string& ini = "[Log]\nRecord Time=1\n", int chipCode = 0x50) {
        // The file has to exist before the main window is created, because creating it reads the
        // settings.
        writeSettings(ini);
        main = &createMainForm();
        p.app.mainForm = main;
        // Start-up puts its own chip code into the state. The wanted one is therefore set after
        // the main window is created and before the dialog is built.
        state.ChipCode = chipCode;
        dialog = &root.make<TKRSetForm>(services, state, settings, tables, *main);
        // Stands in for opening a folder on the desktop. The path is recorded, and openerPresent
        // is read at the time of the call, so a test can change the outcome between two clicks.
        dialog->openFolder = [this](const std::filesystem::path& f) {
            openedFolders.push_back(f);
            return openerPresent;
        };
        // The Setup items of the main window open the dialog through this pointer, so it must be
        // set before a test clicks one of them.
        main->KRSetForm = dialog;
        return *dialog;
    }

    // The dialog as the user sees it after the Setup item (without the
    // modal loop, so the test can act on it).
    TKRSetForm& open(const std::string& ini = "[Log]\nRecord Time=1\n", int chipCode = 0x50) {
        start(ini, chipCode);
        dialog->show();
        return *dialog;
    }

    // A click as the window system delivers it: errors go to a message box.
    template <class Clickable>
    void click(Clickable& control) {
        p.app.handleEvent([&] { control.click(); });
    }

    // The user acts once the dialog is shown and loaded, inside its modal loop.
    void whenShown(std::function<void()> action) {
        // This handler takes the place of the dialog's own, so it has to call FormShow itself or
        // nothing would be loaded. The action is posted instead of called, so it runs from the
        // event loop after the dialog is shown. It is captured by value because it outlives this
        // function.
        dialog->onShow = [this, action](platform::Form&) {
            dialog->FormShow();
            p.app.post(action);
        };
    }

    // Takes the password panel away, as a user must before reaching the e-mail fields. The ASSERT
    // ends only this helper, not the test that called it.
    void enterPassword(TKRSetForm& d) {
        d.edPasswd->setText(build::DefaultSetupPassword);
        click(*d.Password_OK_cmd);
        ASSERT_FALSE(d.LoginGBox->visible());
    }

    // A refused OK would leave the modal loop waiting for ever.
    void pressOkInsideTheModalLoop() {
        click(*dialog->OK_cmd);
        if (dialog->visible()) {
            ADD_FAILURE() << "OK refused: " << (p.ui.boxes.empty() ? "" : p.ui.boxes.back().text);
            // Hiding the dialog ends the modal loop, so the test goes on and reports the failure.
            dialog->hide();
        }
    }

    // Sends the characters one at a time through keyPress, so the key filters take part. setText,
    // which most tests use, puts the text in directly.
    void type(platform::Edit& edit, const std::string& keys) {
        for (char key : keys) edit.keyPress(key);
    }

    // Returns the texts of all boxes in order. Compared with shownMessages(), this checks the
    // right message and also that no further box appeared.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : p.ui.boxes) texts.push_back(box.text);
        return texts;
    }
    // Looks the numbers up in the tables at the time of the call, so the expected texts follow a
    // language switch.
    std::vector<std::string> shownMessages(std::initializer_list<int> numbers) const {
        std::vector<std::string> texts;
        for (int n : numbers) texts.push_back(tables.message(n));
        return texts;
    }

    std::string file() const { return folder.read(kIni); }

    // The settings as the next start reads them.
    AppSettings reloaded() const {
        // Starts from a fresh AppSettings, so the values can only be defaults or come from the
        // file, not from the settings the dialog has just changed.
        AppSettings again;
        LoadSettings(again, host);
        return again;
    }

    TMainForm* main = nullptr;
    TKRSetForm* dialog = nullptr;
    std::vector<std::filesystem::path> openedFolders;
    bool openerPresent = true;
};

TEST_F(SettingsDialogTest, ShowingLoadsTheSettingsAndEnablesByCheckBoxAndChip) {
    // The chosen values differ from one field to the next, so an edit filled from the wrong
    // setting shows up.
    auto& d = open(
        "[Monitor]\nDetect Time=2500\nFan Monitor Enable=1\n"
        "[Alarm]\nCPU Max=70\nCPU Min=5\nCPU Tolerance=4\nCPU Temperature Alarm Enable=1\n"
        "FAN1 Alarm Enable=1\n3.3V Max=3.6\n5V Max=5.5\nE-mail Alarm=0\n"
        "[Form]\nTransparent=30\nLanguage=Deutsch\n[Log]\nRecord Time=10\nMax Record Time=7\n"
        "[Email]\nEncryption=4\nSSL Port=587\nAuthentication=1\n");
    EXPECT_EQ(d.DetectTime_Edit->text(), "2500");
    EXPECT_EQ(d.MaxCPU_Edit->text(), "70");
    EXPECT_EQ(d.MinCPU_Edit->text(), "5");
    EXPECT_EQ(d.CPUTolerance_Edit->text(), "4");
    EXPECT_EQ(d.MaxV3_Edit->text(), "3.6");
    EXPECT_EQ(d.MaxV5_Edit->text(), "0");  // no 5 V sensor: the design's text stays
    EXPECT_TRUE(d.FANDetect_chk->checked());
    EXPECT_FALSE(d.RAIDDetect_chk->enabled());  // no RAID found at start-up
    EXPECT_EQ(d.TransparentTrackBar->position(), 30);
    EXPECT_EQ(d.TransparentTrackBar->hint(), "30");
    EXPECT_EQ(d.Language_cmb->text(), "Deutsch");
    auto languages = d.Language_cmb->items();
    // The order of the language list is not part of the check, so it is sorted before the
    // comparison.
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (std::vector<std::string>{"Deutsch", "English"}));
    EXPECT_EQ(d.caption(), "Einstellungen");  // the dialog speaks the chosen language
    // The stored number 4 is shown as the entry's text. The test of OK goes the other way and
    // stores the index of the chosen entry.
    EXPECT_EQ(d.SSLEncry_cmb->text(), "TLSv1");
    EXPECT_EQ(d.SSLPort_Edit->text(), "587");
    EXPECT_TRUE(d.SSLEnable_chk->checked());
    EXPECT_EQ(d.LogTime_Edit->text(), "10");
    EXPECT_EQ(d.LogMaxTime_Edit->text(), "7");
    EXPECT_EQ(d.SMTPPassword_Edit->passwordChar, '*');
    EXPECT_TRUE(d.SSLPort_Edit->digitsOnly);
    // Dependent edits follow their check boxes.
    EXPECT_TRUE(d.MaxCPU_Edit->enabled());
    EXPECT_FALSE(d.MaxSYS_Edit->enabled());
    // The mail fields do not hang on one common switch: with the e-mail alarm off the server field
    // is disabled, while the account name can still be edited.
    EXPECT_FALSE(d.SMTP_Edit->enabled());
    EXPECT_TRUE(d.SMTPName_Edit->enabled());
    EXPECT_FALSE(d.LogTime_Edit->enabled());
    EXPECT_TRUE(d.LogMaxTime_Edit->enabled());
    // click() toggles the box and runs its handler, as the user's click does. The system
    // temperature row goes from off to on, and further down the CPU row from on to off.
    d.AlarmSYS_chk->click();
    EXPECT_TRUE(d.MaxSYS_Edit->enabled() && d.MinSYS_Edit->enabled() &&
                d.SYSTolerance_Edit->enabled());
    d.LogEnable_chk->click();
    EXPECT_TRUE(d.LogTime_Edit->enabled());
    d.AlarmCPU_chk->click();
    EXPECT_FALSE(d.MaxCPU_Edit->enabled() || d.MinCPU_Edit->enabled() ||
                 d.CPUTolerance_Edit->enabled());
}

TEST_F(SettingsDialogTest, ChipCodesDisableTheRowsWithoutASensor) {
    struct Case {
        int chipCode;
        bool local, fan1, fan2, fiveVolt;
        std::uint16_t absent = 0;  // readings this computer did not offer at start
    };
    // Each row names the controls that stay usable for a chip. 0x5C lacks the 5 V row, 0x97 the
    // local temperature and the second fan, and 0x98 both fans and the local temperature. Code
    // 0x100 appears twice because there the readings found absent at start decide as well.
    const Case cases[] = {
        {0x50, true, true, true, true},
        {0xC1, true, true, true, true},
        {0x5C, true, true, true, false},
        {0x97, false, true, false, true},
        {0x98, false, false, false, true},
        {0x100, true, true, true, true},
        {0x100, false, true, false, false, itemSet({Item::Local, Item::Fan2, Item::V5})},
    };
    // Every row under test is switched on in the file. A control that is disabled nevertheless can
    // then only be so because of the chip or the absent readings.
    const std::string allOn =
        "[Alarm]\nLocal Temperature Alarm Enable=1\nFAN1 Alarm Enable=1\nFAN2 Alarm Enable=1\n"
        "5V Alarm Enable=1\n[Monitor]\nRAID Monitor Enable=1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.chipCode);
        platform::Form owner(nullptr, "A", "TApplication");
        state.ChipCode = c.chipCode;
        state.AbsentReadings = c.absent;
        // A value other than the start-up default stands for a RAID controller that was found, so
        // the RAID box must be usable for each chip.
        state.RaidKind = 2;
        folder.write(kIni, allOn);
        LoadSettings(settings, host);
        // This dialog gets the plain root form in place of a main window, since the test needs
        // only loading and enabling.
        auto& d = owner.make<TKRSetForm>(services, state, settings, tables, root);
        d.show();
        EXPECT_EQ(d.AlarmLocal_chk->enabled(), c.local);
        // The edits of a row have to follow its check box. The check box is on in the file, so
        // both are enabled or both are disabled.
        EXPECT_EQ(d.MaxLocal_Edit->enabled(), c.local);
        EXPECT_EQ(d.AlarmFAN1_chk->enabled(), c.fan1);
        EXPECT_EQ(d.MinFAN1_Edit->enabled(), c.fan1);
        EXPECT_EQ(d.AlarmFAN2_chk->enabled(), c.fan2);
        EXPECT_EQ(d.MaxFAN2_Edit->enabled(), c.fan2);
        EXPECT_EQ(d.AlarmV5_chk->enabled(), c.fiveVolt);
        EXPECT_EQ(d.MaxV5_Edit->enabled(), c.fiveVolt);
        EXPECT_TRUE(d.RAIDDetect_chk->enabled());
        d.hide();
    }
}

// One row per case: what the user changes, then the message OK shows (0:
// accepted, the dialog closes and the file holds the values).
TEST_F(SettingsDialogTest, OkChecksTheFieldsInOrderAndSavesOnlyWhenAllPass) {
    using Change = std::function<void(TKRSetForm&)>;
    // Builds a change from a pointer to a member, because the table is written before any dialog
    // exists. The edit is looked up in the dialog that the case later passes in.
    auto set = [](platform::Edit* TKRSetFormDesign::*edit, std::string text) {
        return [edit, text](TKRSetForm& d) { (d.*edit)->setText(text); };
    };
    // Puts two fields wrong at once. OK stops at the first failing check, so the message that
    // appears shows which of the two is examined first.
    auto both = [](Change a, Change b) {
        return [a, b](TKRSetForm& d) {
            a(d);
            b(d);
        };
    };
    auto logOn = [](TKRSetForm& d) { d.LogEnable_chk->setChecked(true); };
    using D = TKRSetFormDesign;
    // A case with message 0 must supply saved, because the loop calls it and an empty
    // std::function would throw. Refused cases leave it null, since there the settings and the
    // file must stay as they were.
    struct Case {
        const char* name;
        int chipCode;
        Change change;
        int message;
        std::function<void(const AppSettings&)> saved;
    };
    // The paired cases fix the order: tolerances before voltages, voltages before the mail server,
    // then server before port, port before recipients, subject before text length, and length
    // before the log times. The others sit on the limits: 999 and 1000 ms, 600 and 601 minutes, 45
    // and 46 days. A record time of 0 is refused while a maximum record time of 0 is accepted.
    // Without a 5 V sensor both 5 V fields are ignored and the stored minimum stays 4.
    const Case cases[] = {
        {"detect time 1000", 0x50, set(&D::DetectTime_Edit, "1000"), 0,
         [](const AppSettings& s) { EXPECT_EQ(s.DetectTime, 1000); }},
        {"detect time 999", 0x50, set(&D::DetectTime_Edit, "999"), 13, nullptr},
        {"detect time text", 0x50, set(&D::DetectTime_Edit, "1s"), 12, nullptr},
        {"everything empty", 0x50,
         [](TKRSetForm& d) {
             // Empties each edit of the form, whatever it is for. Message 12 must still be the
             // only one, which shows that the detect time is checked first.
             for (auto* c : d.components()) {
                 if (auto* e = dynamic_cast<platform::Edit*>(c)) e->setText("");
             }
         },
         12, nullptr},
        {"limits from the second one", 0x50, both(set(&D::MaxCPU_Edit, ""), set(&D::SMTP_Edit, "")),
         16, nullptr},
        {"tolerance before voltages", 0x50,
         both(set(&D::FAN2Tolerance_Edit, "x"), set(&D::MaxV3_Edit, "")), 28, nullptr},
        {"voltage before mail", 0x50, both(set(&D::MinVcore_Edit, ""), set(&D::SMTP_Edit, "")), 36,
         nullptr},
        {"smtp before port", 0x50, both(set(&D::SMTP_Edit, ""), set(&D::SSLPort_Edit, "")), 37,
         nullptr},
        {"port before recipient", 0x50,
         both(set(&D::SSLPort_Edit, ""), set(&D::ToAddress_Edit, "")), 126, nullptr},
        {"subject", 0x50, set(&D::MailSubject_Edit, ""), 39, nullptr},
        {"subject before length", 0x50,
         both(set(&D::MailSubject_Edit, ""), set(&D::ToAddress_Edit, std::string(1100, 'a'))), 39,
         nullptr},
        {"recipients the file would cut", 0x50, set(&D::ToAddress_Edit, std::string(1100, 'a')),
         151, nullptr},
        {"length before the log", 0x50,
         both(set(&D::SMTPPassword_Edit, std::string(1100, 'p')), set(&D::LogTime_Edit, "0")), 151,
         nullptr},
        {"recipients the file keeps", 0x50, set(&D::ToAddress_Edit, std::string(1000, 'a')), 0,
         [](const AppSettings& s) { EXPECT_EQ(s.SendTo, std::string(1000, 'a')); }},
        {"5 V ignored without its sensor", 0x5C,
         both(set(&D::MaxV5_Edit, ""), set(&D::MinV5_Edit, "9")), 0,
         [](const AppSettings& s) { EXPECT_EQ(s.V5Min, "4"); }},
        {"5 V checked on its chips", 0x97, set(&D::MaxV5_Edit, ""), 31, nullptr},
        {"5 V saved on its chips", 0x98, set(&D::MinV5_Edit, "4.5"), 0,
         [](const AppSettings& s) { EXPECT_EQ(s.V5Min, "4.5"); }},
        {"record time 600", 0x50, set(&D::LogTime_Edit, "600"), 0,
         [](const AppSettings& s) { EXPECT_EQ(s.RecordTime, 600); }},
        {"record time 601", 0x50, set(&D::LogTime_Edit, "601"), 41, nullptr},
        {"record time 0", 0x50, set(&D::LogTime_Edit, "0"), 41, nullptr},
        {"record time empty while logging", 0x50, both(logOn, set(&D::LogTime_Edit, "")), 40,
         nullptr},
        {"max record time 45", 0x50, set(&D::LogMaxTime_Edit, "45"), 0,
         [](const AppSettings& s) { EXPECT_EQ(s.MaxRecordTime, 45); }},
        {"max record time 46", 0x50, set(&D::LogMaxTime_Edit, "46"), 125, nullptr},
        {"max record time 0", 0x50, set(&D::LogMaxTime_Edit, "0"), 0,
         [](const AppSettings& s) { EXPECT_EQ(s.MaxRecordTime, 0); }},
        {"max record time empty while logging", 0x50, both(logOn, set(&D::LogMaxTime_Edit, "")),
         124, nullptr},
    };
    // A valid starting point: logging off, one minute, one day.
    const std::string ini = "[Log]\nRecord Time=1\nMax Record Time=1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Form owner(nullptr, "A", "TApplication");
        folder.write(kIni, ini);
        LoadSettings(settings, host);
        state.ChipCode = c.chipCode;
        // Copies of the settings and of the file text are taken before the click, so that a
        // refused OK can be shown to have changed neither.
        const AppSettings before = settings;
        const std::string fileBefore = file();
        p.ui.boxes.clear();
        auto& d = owner.make<TKRSetForm>(services, state, settings, tables, root);
        d.show();
        c.change(d);
        click(*d.OK_cmd);
        if (c.message == 0) {
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(p.ui.boxes.empty()) << p.ui.boxes.front().text;
            EXPECT_FALSE(d.visible());
            // The values are read back from the file, so this also proves that OK has written
            // them.
            c.saved(reloaded());
        } else {
            EXPECT_EQ(shownTexts(), shownMessages({c.message}));
            EXPECT_EQ(p.ui.boxes.front().caption, "QMV ORVESTA");
            EXPECT_TRUE(d.visible());
            EXPECT_EQ(settings, before);
            EXPECT_EQ(file(), fileBefore);
        }
        // Message 13 also corrects the field: the 999 that was typed is replaced by the smallest
        // allowed value.
        if (c.message == 13) {
            EXPECT_EQ(d.DetectTime_Edit->text(), "1000");
        }
        d.hide();
    }
}

TEST_F(SettingsDialogTest, EmptyRecordTimeWithLoggingOffStopsWithTheConversionError) {
    auto& d = open("[Log]\nRecord Time=5\n");
    const std::string before = file();
    // The record time can be edited only while logging is on. The test goes the way a user would:
    // switch logging on, empty the field, switch it off again.
    d.LogEnable_chk->setChecked(true);
    d.LogTime_Edit->setText("");
    d.LogEnable_chk->setChecked(false);
    click(*d.OK_cmd);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    // With logging off, the check for an empty field does not apply, unlike in the case with
    // message 40 above. The empty text reaches the number conversion, whose error ends OK before
    // the file is written.
    EXPECT_EQ(p.ui.boxes[0].text, "'' is not a valid integer value");
    EXPECT_TRUE(d.visible());
    EXPECT_EQ(file(), before);
    EXPECT_EQ(settings.RecordTime, 5);
}

TEST_F(SettingsDialogTest, PortTooLargeForANumberStopsBeforeAnythingIsCopied) {
    auto& d = open();
    const AppSettings before = settings;
    // A valid change in another field. If it turned up in the settings, values would have been
    // copied before the port was converted.
    d.DetectTime_Edit->setText("5000");
    // The number is made of digits only but is far above 2147483647, the largest 32-bit integer,
    // so the conversion fails and not the check for an empty field.
    d.SSLPort_Edit->setText("99999999999");
    click(*d.OK_cmd);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, "'99999999999' is not a valid integer value");
    EXPECT_TRUE(d.visible());
    EXPECT_EQ(settings, before);
}

TEST_F(SettingsDialogTest, OkCopiesEverySettingAndSavesIt) {
    auto& d = open("[Log]\nRecord Time=1\n[Alarm]\nE-mail Alarm=1\n");
    // The separator changes after start-up, so it is set in two places: in the host, which
    // reloaded() passes to LoadSettings, and in the settings already in memory.
    host.decimal = ",";
    settings.LocaleDecimal = ",";
    // A failed mail cleared the flag at run time: the dialog shows it off.
    settings.EmailAlarm = false;
    // The dialog loads its controls when it is shown, so it has to be hidden and shown again to
    // pick up the changed flag.
    d.hide();
    d.show();
    EXPECT_FALSE(d.Alarm_Email_chk->checked());
    d.MaxCPU_Edit->setText("75");
    d.FAN2Tolerance_Edit->setText("150");
    d.MaxV12_Edit->setText("12.6");
    // These boxes are off by default, so one click each switches them on.
    d.VolDetect_chk->click();
    d.AlarmVcore_chk->click();
    d.Alarm_Popup_Msg_chk->click();
    d.LogEnable_chk->click();
    d.TransparentTrackBar->setPosition(40);
    d.SMTP_Edit->setText("mail.example.test");
    d.SMTPPassword_Edit->setText("s3cret");
    d.SSLEnable_chk->click();
    d.SSLPort_Edit->setText("587");
    // The position in the list is what gets stored, so index 2 has to come back as Encryption 2.
    d.SSLEncry_cmb->setItemIndex(2);
    click(*d.OK_cmd);
    ASSERT_TRUE(p.ui.boxes.empty()) << p.ui.boxes.front().text;
    EXPECT_FALSE(d.visible());

    const AppSettings s = reloaded();
    EXPECT_EQ(s.CpuMax, 75);
    EXPECT_EQ(s.Fan2Tolerance, 150);
    EXPECT_EQ(s.V12Max, "12,6");  // kept with the user's separator
    EXPECT_TRUE(s.VoltageMonitorEnable);
    EXPECT_TRUE(s.VcoreAlarmEnable);
    EXPECT_TRUE(s.PopupMessageAlarm);
    // The file said 1 at the start. OK saves the flag as the dialog showed it, so the value
    // cleared at run time now replaces the one in the file.
    EXPECT_FALSE(s.EmailAlarm);
    EXPECT_TRUE(s.LogEnable);
    EXPECT_EQ(s.Transparent, 40);
    EXPECT_EQ(s.Smtp, "mail.example.test");
    EXPECT_EQ(s.SmtpPassword, "s3cret");
    EXPECT_TRUE(s.Authentication);
    EXPECT_EQ(s.SslPort, 587);
    EXPECT_EQ(s.Encryption, 2);
    EXPECT_EQ(s, settings) << "memory and file agree";
    // The mail account is stored encrypted.
    EXPECT_EQ(file().find("s3cret"), std::string::npos);
    EXPECT_EQ(file().find("mail.example.test"), std::string::npos);
}

TEST_F(SettingsDialogTest, KeyFiltersLetOnlyNumbersThrough) {
    auto& d = open();
    host.decimal = ",";
    settings.LocaleDecimal = ",";
    // The edits of a row are disabled until its check box is on, so the box is set before anything
    // is typed.
    d.AlarmV3_chk->setChecked(true);
    d.MaxV3_Edit->setText("");
    // With a comma as separator the point is dropped along with the letter. The keys 3, 3, comma
    // and 5 remain.
    type(*d.MaxV3_Edit, "3.3a,5");
    EXPECT_EQ(d.MaxV3_Edit->text(), "33,5");
    // Backspace is no number character but has to pass the filter, or the user could not correct
    // an entry.
    type(*d.MaxV3_Edit, "\b");
    EXPECT_EQ(d.MaxV3_Edit->text(), "33,");

    d.AlarmCPU_chk->setChecked(true);
    d.MaxCPU_Edit->setText("");
    // The temperature limits take digits only, so minus, point, comma and letter fall away and 8,
    // 0 and 5 remain.
    type(*d.MaxCPU_Edit, "-8.0,x5");
    EXPECT_EQ(d.MaxCPU_Edit->text(), "805");
    d.LogMaxTime_Edit->setText("");
    type(*d.LogMaxTime_Edit, "4 5");
    EXPECT_EQ(d.LogMaxTime_Edit->text(), "45");
    d.SSLPort_Edit->setText("");
    type(*d.SSLPort_Edit, "4e65");
    EXPECT_EQ(d.SSLPort_Edit->text(), "465");
    // The detect time and the mail fields take anything.
    d.DetectTime_Edit->setText("");
    type(*d.DetectTime_Edit, "1.5");
    EXPECT_EQ(d.DetectTime_Edit->text(), "1.5");
}

TEST_F(SettingsDialogTest, LanguageIsReloadedOnlyWhenTheTextChanged) {
    auto& d = open();
    // Marks that a reload would overwrite.
    d.OK_cmd->setCaption("mark");
    main->SetupMenu->caption = "mark";
    tables.MessageTable[13].text = "mark";
    // The language text is unchanged, so the marks in the dialog, in the main menu and in the
    // message table must all survive this OK.
    click(*d.OK_cmd);
    EXPECT_EQ(d.OK_cmd->caption(), "mark");
    EXPECT_EQ(main->SetupMenu->caption, "mark");
    EXPECT_EQ(tables.message(13), "mark");

    d.show();
    // The switch is decided by the text of the box. It is typed here, not chosen from the list.
    d.Language_cmb->setTypedText("Deutsch");
    click(*d.OK_cmd);
    EXPECT_FALSE(d.visible());
    EXPECT_EQ(d.caption(), "Einstellungen");
    // The switch reaches beyond the dialog: the main window's menu and the shared message table
    // are loaded again too, and the choice is saved.
    EXPECT_EQ(main->SetupMenu->caption, "&Einstellungen");
    EXPECT_EQ(tables.message(13), "Die Abfragezeit muss mindestens 1000 ms betragen.");
    EXPECT_EQ(settings.Language, "Deutsch");
    EXPECT_EQ(reloaded().Language, "Deutsch");
    // Messages come in the new language from now on.
    d.show();
    d.DetectTime_Edit->setText("10");
    click(*d.OK_cmd);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{tables.message(13)});
}

TEST_F(SettingsDialogTest, LanguageSwitchKeepsTheReasonWhyRaidIsOff) {
    auto& d = open();
    // The state keeps the number of the message, not its text, so the status line can be written
    // again from the new table after the switch.
    state.RaidStatusMessage = 123;  // no RAID controller was found at start-up
    d.Language_cmb->setTypedText("Deutsch");
    click(*d.OK_cmd);
    EXPECT_EQ(main->RAIDStatus->caption(),
              "Kein RAID-Controller gefunden. Die RAID-Überwachung ist ausgeschaltet.");
}

TEST_F(SettingsDialogTest, ControlsOfTheDialog) {
    auto& d = open();
    d.MailSubject_Edit->setText("Alarm");
    // Each click puts the computer name in brackets in front of the subject as it stands, so two
    // clicks give it twice.
    click(*d.PCName_lbl);
    click(*d.PCName_lbl);
    EXPECT_EQ(d.MailSubject_Edit->text(), "[TESTPC] [TESTPC] Alarm");

    d.TransparentTrackBar->setPosition(70);
    EXPECT_EQ(d.TransparentTrackBar->hint(), "70");

    click(*d.OpenLog_cmd);
    EXPECT_EQ(openedFolders, std::vector<std::filesystem::path>{host.programFolder()});
    EXPECT_TRUE(p.ui.boxes.empty());
    openerPresent = false;
    click(*d.OpenLog_cmd);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    // When no folder can be opened, the box names the path below the message, and the dialog stays
    // open.
    EXPECT_EQ(p.ui.boxes[0].text, tables.message(150) + "\n" + host.programFolder().string());
    EXPECT_TRUE(d.visible());

    // A read-only program folder keeps no log: the button opens where it goes.
    openerPresent = true;
    // XDG_STATE_HOME in the fake environment decides where the log goes when the program folder
    // cannot be written. Here that is a folder inside the temporary one.
    host.env["XDG_STATE_HOME"] = (folder / "state").string();
    // Takes away write permission from the program folder. It is given back right after the click,
    // ahead of the checks, so the temporary folder can be removed afterwards.
    ASSERT_EQ(::chmod(host.programFolder().c_str(), 0555), 0);
    click(*d.OpenLog_cmd);
    ::chmod(host.programFolder().c_str(), 0755);
    EXPECT_EQ(openedFolders.back(), folder / "state" / "qmv-orvesta");
    // The folder did not exist before, so the button has to create it before opening it.
    EXPECT_TRUE(std::filesystem::is_directory(openedFolders.back()));
}

TEST_F(SettingsDialogTest, TestButtonSendsWhatIsTypedWithoutSaving) {
    auto& d = open();
    std::vector<TestMailFields> sent;
    // Catches the mail as the fields describe it, so this test needs no server.
    d.sendTestMail = [&](const TestMailFields& mail) { sent.push_back(mail); };
    enterPassword(d);
    d.SMTP_Edit->setText("smtp.example.test");
    d.SMTPName_Edit->setText("alarm@example.test");
    d.SMTPPassword_Edit->setText("pw");
    d.ToAddress_Edit->setText("admin@example.test");
    d.SSLPort_Edit->setText("25");
    d.SSLEnable_chk->setChecked(true);
    // The text is not an entry of the list, so there is no index for it. The mail carries -1 and
    // the test button does not refuse it.
    d.SSLEncry_cmb->setTypedText("TLSv9");
    // Taken after the password was entered and the fields were filled, so a difference later could
    // only come from the test button.
    const std::string before = file();
    click(*d.Test_cmd);
    ASSERT_EQ(sent.size(), 1u);
    const TestMailFields& m = sent[0];
    EXPECT_EQ(m.host, "smtp.example.test");
    EXPECT_EQ(m.userName, "alarm@example.test");
    EXPECT_EQ(m.body, "TEST QMV ORVESTA");
    EXPECT_EQ(m.subject, "TEST QMV ORVESTA");
    EXPECT_EQ(m.recipients, "admin@example.test");
    // The port is handed over as typed, not yet converted to a number.
    EXPECT_EQ(m.portText, "25");
    EXPECT_EQ(m.password, "pw");
    EXPECT_TRUE(m.authentication);
    EXPECT_EQ(m.encryption, -1);
    EXPECT_EQ(file(), before);
    // The typed server must not reach the settings in memory either, since the user has not
    // pressed OK.
    EXPECT_NE(settings.Smtp, "smtp.example.test");
}

// The button as built: the typed account reaches a real server, nothing saved.
TEST_F(SettingsDialogTest, TestButtonMailsThroughTheTypedServer) {
    using namespace test_support;
    LoopbackSmtpServer server({"implicit", "login"});
    // The client finds the authority that vouches for the server's certificate through this
    // variable of the fake environment. It has to be set before the mail is sent.
    host.env["SSL_CERT_FILE"] = LoopbackSmtpServer::caFile().string();
    auto& d = open();
    const std::string before = file();
    enterPassword(d);
    d.SMTP_Edit->setText("localhost");
    d.SMTPName_Edit->setText(kUser);
    d.SMTPPassword_Edit->setText(kPassword);
    d.ToAddress_Edit->setText("ops@example.test");
    d.SSLEnable_chk->setChecked(true);
    d.SSLPort_Edit->setText(std::to_string(server.port()));
    MailCourier courier(p.app);
    // The courier is captured by reference and lives in this test, so it has to exist as long as
    // the button can be clicked.
    d.sendTestMail = [&](const TestMailFields& mail) { MailTest(p.app, mail, courier, {&host}); };
    click(*d.Test_cmd);
    // The click has handed the mail over and returned; the loop brings the outcome.
    EXPECT_EQ(courier.underWay(), 1u);
    // Lets the event loop run until no mail is under way or the time limit is reached. Only after
    // that may the test look at the boxes and the server, because errors would also arrive through
    // the loop.
    ASSERT_TRUE(p.app.runUntil([&] { return courier.underWay() == 0; }, kMailDeliveryMs));
    EXPECT_TRUE(p.ui.boxes.empty()) << p.ui.boxes.front().text;
    // The server's own record is checked, so the mail must really have been delivered and not only
    // sent without an error.
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u) << p.output.str();
    EXPECT_EQ(mails[0].headers.at("Subject"), "TEST QMV ORVESTA");
    EXPECT_EQ(mails[0].envelope.back(), "ops@example.test");
    EXPECT_EQ(file(), before);
}

TEST_F(SettingsDialogTest, FailedSaveShowsTheErrorKeepsTheDialogAndTheValuesInMemory) {
    auto& d = open();
    // The settings file's folder is a file: nothing can be written there.
    folder.write("blocked", "");
    // The path is changed after the settings were loaded, so only the save meets the file that
    // stands where a folder is needed.
    settings.SettingsFile = (folder / "blocked" / "QMV ORVESTA.ini").string();
    d.DetectTime_Edit->setText("4000");
    click(*d.OK_cmd);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, "Unable to write to " + settings.SettingsFile);
    EXPECT_TRUE(d.visible());
    // OK copies the fields into the settings first and writes the file afterwards. When the write
    // fails, the new value is therefore already in memory.
    EXPECT_EQ(settings.DetectTime, 4000);
}

// The Setup item as the user meets it: timers stopped while the dialog is
// open, the new values in force when it closes.
TEST_F(SettingsDialogTest, SetupAppliesTheDialogsValuesToTheRunningMonitor) {
    int cycles = 0;
    steps.readSensors = [&](int, SensorGroup) {
        ++cycles;
        return SensorReadings{};
    };
    start("[Monitor]\nTemperature Monitor Enable=1\n[Log]\nRecord Time=1\n");
    whenShown([&] {
        EXPECT_TRUE(dialog->visible());
        // These checks run inside the modal loop, the only time at which the timers are stopped by
        // the open dialog.
        EXPECT_FALSE(main->MonitorTimer->enabled());
        EXPECT_FALSE(main->LogTimer->enabled());
        dialog->DetectTime_Edit->setText("3000");
        dialog->LogTime_Edit->setText("2");
        dialog->TransparentTrackBar->setPosition(50);
        pressOkInsideTheModalLoop();
    });
    // The click returns only after the dialog has closed. The action queued by whenShown() has to
    // press OK or hide the dialog, or this line would not come back.
    click(*main->SetupPopup);
    EXPECT_FALSE(dialog->visible());
    EXPECT_TRUE(main->MonitorTimer->enabled());
    EXPECT_EQ(main->MonitorTimer->interval(), 3000u);
    EXPECT_EQ(main->LogTimer->interval(), 2u * 60000u);
    EXPECT_FALSE(main->LogTimer->enabled());  // the cycle starts it again
    // The slider is a percentage of transparency: 50 leaves half of 255, which is 127.5 and is cut
    // to 127.
    EXPECT_EQ(main->effectiveAlpha(), 127);
    // Cycles counted before this point are dropped. From here 30000 ms at the new interval of 3000
    // ms give exactly ten.
    cycles = 0;
    p.app.runFor(30000);
    EXPECT_EQ(cycles, 10);

    // All monitors switched off: monitoring stays stopped.
    whenShown([&] {
        // Temperature was the only monitor switched on, so nothing is left to watch after this
        // change, and closing the dialog must not start the timer again.
        dialog->TempertureDetect_chk->setChecked(false);
        pressOkInsideTheModalLoop();
    });
    click(*main->SetupMenu);
    EXPECT_FALSE(main->MonitorTimer->enabled());
}

// ---- The password panel ----------------------------------------------------

class PasswordPanelTest : public SettingsDialogTest {
  protected:
    // Fills all three fields each time, with empty text where nothing is given, and clears the old
    // boxes. The texts seen afterwards then belong to this click alone.
    void enter(const std::string& current, const std::string& first = "",
               const std::string& second = "") {
        dialog->edPasswd->setText(current);
        dialog->N1Password_txt->setText(first);
        dialog->N2Password_txt->setText(second);
        p.ui.boxes.clear();
        click(*dialog->Password_OK_cmd);
    }
    // Cuts out the first "Password=" entry up to the end of its line, in the encrypted form of the
    // file. If the entry is missing, substr throws and the test fails.
    std::string storedValue() const {
        const std::string f = file();
        const auto at = f.find("Password=");
        return f.substr(at, f.find('\n', at) - at);
    }
};

TEST_F(PasswordPanelTest, OpenModeIsCaseSensitiveAndUncoversTheGroup) {
    auto& d = open();
    EXPECT_TRUE(d.LoginGBox->visible());
    // The panel lies exactly over the e-mail group, so no part of the group shows beside it.
    EXPECT_EQ(d.LoginGBox->bounds(), d.EmailGBox->bounds());
    // The right password with one character added must be refused, so a comparison of the
    // beginning alone is not enough.
    enter(std::string(build::DefaultSetupPassword) + "x");
    EXPECT_EQ(shownTexts(), shownMessages({50}));
    EXPECT_EQ(p.ui.boxes[0].caption, "QMV ORVESTA");
    EXPECT_TRUE(d.edPasswd->focused());
    // After a refusal the typed text stays and the field has the focus, so the user can correct
    // it.
    EXPECT_FALSE(d.edPasswd->text().empty());
    std::string otherCase = build::DefaultSetupPassword;
    // Flipping this bit changes an ASCII letter between upper and lower case. The password is then
    // wrong in nothing but the case of its first letter.
    otherCase[0] = static_cast<char>(otherCase[0] ^ 0x20);
    enter(otherCase);
    EXPECT_EQ(shownTexts(), shownMessages({50}));
    EXPECT_TRUE(d.LoginGBox->visible());
    // Under the panel no field of the group can take a key.
    EXPECT_FALSE(d.SMTP_Edit->showing());
    enter(build::DefaultSetupPassword);
    EXPECT_TRUE(p.ui.boxes.empty());
    EXPECT_FALSE(d.LoginGBox->visible());
    EXPECT_TRUE(d.SMTP_Edit->showing());
}

TEST_F(PasswordPanelTest, ChangeModeChecksInOrderAndStoresNothingOnFailure) {
    auto& d = open();
    d.ChangePass_chk->click();
    // The same button serves both modes. Its caption is message 42 while the password is being
    // changed and message 43 otherwise.
    EXPECT_EQ(d.Password_OK_cmd->caption(), tables.message(42));
    EXPECT_TRUE(d.N1Password_txt->enabled() && d.N2Password_txt->enabled());
    EXPECT_TRUE(d.N1Password_txt->focused());
    const std::string current = build::DefaultSetupPassword;
    const std::string before = file();
    struct Case {
        std::string current, first, second;
        int message;
        platform::Edit* TKRSetFormDesign::*focus;
    };
    using D = TKRSetFormDesign;
    // With all fields empty the current password is complained about first. Then come the new
    // password, the repeated one, a difference between the two, and a wrong current password. Each
    // row must end with its single message and the focus on the named field.
    const Case cases[] = {
        {"", "", "", 44, &D::edPasswd},
        {"", "new", "new", 44, &D::edPasswd},
        {current, "", "new", 45, &D::edPasswd},
        {current, "new", "", 46, &D::edPasswd},
        {current, "new", "New", 47, &D::N2Password_txt},
        {"wrong", "new", "new", 49, &D::edPasswd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        enter(c.current, c.first, c.second);
        EXPECT_EQ(shownTexts(), shownMessages({c.message}));
        // The focus goes to the current password except when the two new ones differ; then it goes
        // to the second of them.
        EXPECT_TRUE((d.*c.focus)->focused());
        // In memory the password is held in readable form, so it can be compared directly with the
        // default.
        EXPECT_EQ(settings.StoredPassword, current);
        EXPECT_EQ(file(), before);
        EXPECT_TRUE(d.LoginGBox->visible());
    }
    // The last row failed on the current password, not on the confirmation, so the confirmation
    // must still be there.
    EXPECT_EQ(d.N2Password_txt->text(), "new") << "only a differing confirmation is emptied";
    enter(current, "new", "New");
    EXPECT_EQ(d.N2Password_txt->text(), "");
}

TEST_F(PasswordPanelTest, ChangedPasswordHoldsAtOnceAndAfterARestart) {
    auto& d = open();
    const std::string old = build::DefaultSetupPassword;
    d.ChangePass_chk->click();
    enter(old, "Secret-2", "Secret-2");
    // Message 48 reports success, after which the panel goes back to its normal mode with empty
    // fields.
    EXPECT_EQ(shownTexts(), shownMessages({48}));
    EXPECT_FALSE(d.ChangePass_chk->checked());
    EXPECT_EQ(d.Password_OK_cmd->caption(), tables.message(43));
    EXPECT_FALSE(d.N1Password_txt->enabled() || d.N2Password_txt->enabled());
    EXPECT_TRUE(d.edPasswd->text().empty() && d.N1Password_txt->text().empty() &&
                d.N2Password_txt->text().empty());
    EXPECT_TRUE(d.edPasswd->focused());
    // Changing the password does not open the group. The user still has to enter the new one.
    EXPECT_TRUE(d.LoginGBox->visible());
    // Written at once, encrypted, whatever the dialog does next.
    EXPECT_EQ(file().find("Secret-2"), std::string::npos);
    // Cancel drops what was typed in the dialog but does not take back the password, which was
    // already written.
    click(*d.Cancel_cmd);
    EXPECT_EQ(reloaded().StoredPassword, "Secret-2");

    d.show();
    // The old password has to fail in the running program, without a restart in between.
    enter(old);
    EXPECT_EQ(shownTexts(), shownMessages({50}));
    enter("Secret-2");
    EXPECT_FALSE(d.LoginGBox->visible());

    // The same password again is accepted and stored again.
    d.hide();
    d.show();
    const std::string value = storedValue();
    d.ChangePass_chk->click();
    enter("Secret-2", "Secret-2", "Secret-2");
    EXPECT_EQ(shownTexts(), shownMessages({48}));
    // The stored text is the same as before, so encrypting the same password again gives the same
    // value in the file.
    EXPECT_EQ(storedValue(), value);
}

TEST_F(PasswordPanelTest, EveryShowingStartsCoveredAndEmpty) {
    auto& d = open();
    const std::string password = build::DefaultSetupPassword;
    // Closed by Cancel, by OK, and by the window's close box.
    const std::function<void()> closers[] = {
        [&] { click(*d.Cancel_cmd); },
        [&] { click(*d.OK_cmd); },
        [&] { d.close(); },
    };
    // Each pass ends with the dialog shown and covered again, which is the state that the next
    // pass needs for enter().
    for (const auto& closeIt : closers) {
        enter(password);
        ASSERT_FALSE(d.LoginGBox->visible());
        // The password is put into the field once more, so that finding it empty after closing
        // shows that closing has cleared it.
        d.edPasswd->setText(password);
        closeIt();
        ASSERT_FALSE(d.visible());
        // The panel is back as soon as the dialog has closed, not only at the next showing,
        // whichever way it was closed.
        EXPECT_TRUE(d.LoginGBox->visible());
        EXPECT_TRUE(d.edPasswd->text().empty());
        d.show();
        EXPECT_TRUE(d.LoginGBox->visible());
        EXPECT_FALSE(d.EmailGBox->visible());
    }
}

TEST_F(PasswordPanelTest, EmptyStoredValueOpensWithTheDefaultPassword) {
    // The entry is present in the file but has no value. This is treated like a missing password,
    // so the default one opens the group and nobody is locked out.
    auto& d = open("[Email]\nPassword=\n[Log]\nRecord Time=1\n");
    enter(build::DefaultSetupPassword);
    EXPECT_TRUE(p.ui.boxes.empty());
    EXPECT_FALSE(d.LoginGBox->visible());
}

TEST_F(PasswordPanelTest, FailedWriteKeepsTheNewPasswordInMemoryOnly) {
    auto& d = open();
    const std::string before = file();
    folder.write("blocked", "");
    // The path is redirected only after the dialog has loaded, so the failure meets the write of
    // the new password and nothing earlier.
    settings.SettingsFile = (folder / "blocked" / "QMV ORVESTA.ini").string();
    d.ChangePass_chk->click();
    enter(build::DefaultSetupPassword, "Next-1", "Next-1");
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"Unable to write to " + settings.SettingsFile});
    // The new password is put into the settings before the file is written, so it holds for the
    // running program although the write failed.
    EXPECT_EQ(settings.StoredPassword, "Next-1");
    // Unlike after a successful change, the fields and the change mode stay as they were, so the
    // user can try again without typing everything anew.
    EXPECT_EQ(d.N1Password_txt->text(), "Next-1");
    EXPECT_TRUE(d.ChangePass_chk->checked());
    // Reads the original file, not the redirected path, to show that the old password is still
    // there for the next start.
    EXPECT_EQ(folder.read("appdata/QMV ORVESTA/QMV ORVESTA.ini"), before);
}

}  // namespace
}  // namespace qmv::monitor
