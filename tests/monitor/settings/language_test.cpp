// Tests of the language files: captions of the main window and the settings
// dialog, the message and title tables, the language list, and the two
// delivered files.
#include "monitor/settings/Language.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Convert.h"
#include "platform/ui/Menu.h"
#include "tests/support/FakeSystem.h"

namespace qmv::monitor {
namespace {

namespace fs = std::filesystem;
using platform::CheckBox;
using platform::Control;
using platform::Form;
using platform::GroupBox;
using platform::Label;

// The literal is split because a hex escape takes every hex digit that follows: in one piece, the
// C would be read as part of \xB0. The two bytes are the degree sign in UTF-8.
const std::string kDegree =
    " (\xC2\xB0"
    "C)";

using test::FakeHost;

// A fresh language folder per test, removed afterwards.
class LanguageTest : public ::testing::Test {
  protected:
    // Some tests write English.ini twice and rely on the second text replacing the first.
    void write(const std::string& fileName, const std::string& text) const {
        temp_.write(fileName, text);
    }

    test::TempFolder temp_;
    // A reference into temp_, so temp_ has to be declared before it.
    const fs::path& folder_ = temp_.path();
};

// A main window with one component of each kind the language touches.
struct MainWindow {
    // The form comes first because every other member is made through it. The order of the members
    // is the order in which the components are created, and the font size test relies on
    // MonitorTab being the first.
    Form form{nullptr, "MainForm", "TMainForm"};
    platform::TabSheet& tab = form.make<platform::TabSheet>("MonitorTab");
    GroupBox& temp = form.make<GroupBox>("TempGBox");
    GroupBox& fan = form.make<GroupBox>("FanGBox");
    Label& cpuFan = form.make<Label>("CPUFan");
    Label& reading = form.make<Label>("CPUTemperture_Lbl");
    CheckBox& stayOnTop = form.make<CheckBox>("StayOnTop");
    // A button is of no class that the main window's language touches, so its caption must survive
    // even though the file has a key for it.
    platform::Button& button = form.make<platform::Button>("Unlisted");
    // Stands for a component whose font size must not even be read: the file gives it a value that
    // is no number.
    platform::Image& logo = form.make<platform::Image>("Logo");
    platform::MainMenu& mainMenu = form.make<platform::MainMenu>("MainMenu1");
    platform::MenuItem& setupMenu = form.make<platform::MenuItem>("SetupMenu");
    platform::PopupMenu& popupMenu = form.make<platform::PopupMenu>("PopupMenu");
    platform::MenuItem& exitPopup = form.make<platform::MenuItem>("ExitPopup");

    // The captions set here are the ones whose survival or replacement the tests check. Each menu
    // item is put into a menu of a different class, because an item without a text takes the class
    // name of the menu that holds it.
    MainWindow() {
        reading.setCaption("42");
        button.setCaption("designed");
        setupMenu.caption = "Setup(&S)";
        mainMenu.items.push_back(&setupMenu);
        popupMenu.items.push_back(&exitPopup);
    }
};

// A settings dialog with the label kinds that are treated differently.
struct Dialog {
    // As in MainWindow, the form has to be the first member.
    Form form{nullptr, "KRSetForm", "TKRSetForm"};
    GroupBox& group = form.make<GroupBox>("MonitorGBox");
    Label& detect = form.make<Label>("DetectTime_Lbl");
    // Looks like a row label but has its own key in the file. Only the form with an underscore, as
    // in Label_1, keeps its caption.
    Label& label6 = form.make<Label>("Label6");
    Label& row = form.make<Label>("Label_1");
    // This label and the next two carry a row suffix. They take the text of the part before the
    // underscore, so one key serves a whole column.
    Label& min = form.make<Label>("MinLabel_3");
    Label& max = form.make<Label>("MaxLabel_V5");
    Label& tolerance = form.make<Label>("ToleranceLabel_2");
    CheckBox& check = form.make<CheckBox>("RAIDDetect_chk");
    platform::Button& ok = form.make<platform::Button>("OK_cmd");
    platform::Edit& edit = form.make<platform::Edit>("DetectTime_Edit");

    // Gives the row label and the edit field contents that the language must leave alone.
    Dialog() {
        row.setCaption("< CPU  <");
        edit.setText("1000");
    }
};

// --- Main window -------------------------------------------------------------

TEST_F(LanguageTest, MainWindowTakesCaptionsFontsAndMenuItemsFromTheFile) {
    // The file holds traps besides the good entries: texts for a reading label and for a button,
    // and a font size for an image that can't be converted. If the image's size were read, the
    // call would throw.
    write("English.ini",
          "[Monitor Title]\n"
          "MonitorTab=Monitor\nTempGBox=Temperature\nCPUFan=CPU Fan\nStayOnTop=Stay On Top\n"
          "CPUTemperture_Lbl=must not show\nUnlisted=must not show\n"
          "SetupMenu=&Setup\nExitPopup=&Exit\n"
          "[Font Size]\nCPUFan=10\nLogo=not a number\n");
    MainWindow w;
    ApplyMainWindowLanguage(w.form, folder_, "English");

    EXPECT_EQ(w.tab.caption(), "Monitor");
    // The unit is added by the program and is not part of the file's text. Only the temperature
    // box gets it, as the fan box below shows.
    EXPECT_EQ(w.temp.caption(), "Temperature" + kDegree);
    EXPECT_EQ(w.cpuFan.caption(), "CPU Fan");
    EXPECT_EQ(w.cpuFan.font().size, 10);
    EXPECT_EQ(w.stayOnTop.caption(), "Stay On Top");
    EXPECT_EQ(w.reading.caption(), "42");       // a reading label keeps its value
    EXPECT_EQ(w.button.caption(), "designed");  // other classes are not touched
    EXPECT_EQ(w.setupMenu.caption, "&Setup");
    EXPECT_EQ(w.exitPopup.caption, "&Exit");
    // Missing keys give the class names.
    EXPECT_EQ(w.fan.caption(), "TGroupBox");

    // A second application replaces the captions; the degree text stays single.
    ApplyMainWindowLanguage(w.form, folder_, "English");
    // The text is built anew from the file each time. Adding the unit to the present caption would
    // give it twice after the second call.
    ApplyMainWindowLanguage(w.form, folder_, "English");
    EXPECT_EQ(w.temp.caption(), "Temperature" + kDegree);
}

// The fallback has two stages. An unknown language takes English.ini, and when that is missing
// too, each caption becomes a class name or a fixed text. Neither stage raises an error.
TEST_F(LanguageTest, MissingLanguageFallsBackToEnglishAndWithoutAnyFileToClassNames) {
    write("English.ini", "[Monitor Title]\nCPUFan=CPU Fan\n[Setup Title]\nSetForm=Settings\n");
    EXPECT_EQ(LanguageFile(folder_, "Klingon"), folder_ / "English.ini");
    EXPECT_EQ(LanguageFile(folder_, "English"), folder_ / "English.ini");

    MainWindow w;
    ApplyMainWindowLanguage(w.form, folder_, "Klingon");
    EXPECT_EQ(w.cpuFan.caption(), "CPU Fan");
    Dialog d;
    ApplyDialogLanguage(d.form, folder_, "Klingon");
    EXPECT_EQ(d.form.caption(), "Settings");

    // From here on no file is left, so the second stage is tested with fresh components.
    fs::remove(folder_ / "English.ini");
    MainWindow bare;
    ApplyMainWindowLanguage(bare.form, folder_, "Klingon");
    EXPECT_EQ(bare.cpuFan.caption(), "TLabel");
    EXPECT_EQ(bare.stayOnTop.caption(), "TCheckBox");
    EXPECT_EQ(bare.tab.caption(), "TTabSheet");
    // The unit follows the fallback text as well.
    EXPECT_EQ(bare.temp.caption(), "TGroupBox" + kDegree);
    // An item shows the class of its menu and not its own, so the two items differ.
    EXPECT_EQ(bare.setupMenu.caption, "TMainMenu");
    EXPECT_EQ(bare.exitPopup.caption, "TPopupMenu");
    Dialog bareDialog;
    ApplyDialogLanguage(bareDialog.form, folder_, "Klingon");
    // The dialog's own fallback title is the fixed word "Setting", which differs from the
    // "Settings" in the file above. That shows which of the two was used.
    EXPECT_EQ(bareDialog.form.caption(), "Setting");
    // The dialog uses "TLabel" for a check box too, while the main window uses the real class
    // name.
    EXPECT_EQ(bareDialog.check.caption(), "TLabel");
}

TEST_F(LanguageTest, BadFontSizeRaisesTheConversionErrorAndStopsTheRest) {
    // MonitorTab comes first in the window, so nothing after it is applied.
    write("English.ini", "[Font Size]\nMonitorTab=12pt\n[Monitor Title]\nCPUFan=CPU Fan\n");
    MainWindow w;
    // "12pt" begins with a number but is not converted in part; it raises the error. The caption
    // of CPUFan is still empty afterwards, although the file has a text for it.
    EXPECT_THROW(ApplyMainWindowLanguage(w.form, folder_, "English"), platform::ConvertError);
    EXPECT_EQ(w.cpuFan.caption(), "");

    write("English.ini", "[Font Size]\nOK_cmd=big\n");
    Dialog d;
    EXPECT_THROW(ApplyDialogLanguage(d.form, folder_, "English"), platform::ConvertError);
    // The dialog's title is set after its components, so an error in one of them leaves it empty.
    EXPECT_EQ(d.form.caption(), "");
}

// --- Settings dialog ---------------------------------------------------------

TEST_F(LanguageTest, DialogSharesColumnHeadingsAndKeepsRowLabels) {
    // MinLabel_3 has an entry of its own that must lose against the shared MinLabel, and
    // DetectTime_Edit has one that would overwrite the user's value if edit fields were treated
    // like captions.
    write("English.ini",
          "[Setup Title]\n"
          "MonitorGBox=Monitor Settings\nDetectTime_Lbl=Detect time (ms):\nLabel6=Alarm Message:\n"
          "Label_1=must not show\nMinLabel=Min\nMaxLabel=Max\nToleranceLabel=Tolerance\n"
          "MinLabel_3=must not show\nRAIDDetect_chk=RAID\nOK_cmd=&OK\nDetectTime_Edit=no\n"
          "SetForm=Settings\n"
          "[Font Size]\nDetectTime_Lbl=9\n");
    Dialog d;
    ApplyDialogLanguage(d.form, folder_, "English");

    EXPECT_EQ(d.group.caption(), "Monitor Settings");
    EXPECT_EQ(d.detect.caption(), "Detect time (ms):");
    EXPECT_EQ(d.detect.font().size, 9);
    EXPECT_EQ(d.label6.caption(), "Alarm Message:");
    // The row names come from the program, so the text set in the constructor must still be there.
    EXPECT_EQ(d.row.caption(), "< CPU  <");
    EXPECT_EQ(d.min.caption(), "Min");
    EXPECT_EQ(d.max.caption(), "Max");
    EXPECT_EQ(d.tolerance.caption(), "Tolerance");
    EXPECT_EQ(d.check.caption(), "RAID");
    EXPECT_EQ(d.ok.caption(), "&OK");
    EXPECT_EQ(d.edit.text(), "1000");
    EXPECT_EQ(d.form.caption(), "Settings");
}

// --- Message splitting -------------------------------------------------------

struct SplitCase {
    // The raw value as it stands after the equals sign in the file.
    const char* value;
    std::vector<std::string> pieces;
};

// GoogleTest finds this function by its name and argument type and uses it to show the failing
// value. Without it the struct would be printed as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"' << c.value << '"';
}

class SplitMessageValueCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitMessageValueCases, GivesThePieces) {
    EXPECT_EQ(SplitMessageValue(GetParam().value), GetParam().pieces);
}

// The value is cut at @ and at line breaks. Empty pieces are dropped and blanks are kept. A
// quotation mark hides every @ up to its closing mark, so the apostrophe in "can't" swallows the
// rest. In 'a"b@c"@12 the double mark takes over, hides the first @ and is closed by the next
// double mark, so only the second @ cuts. In 'a"b"c'@d the last single mark opens again and hides
// the @. A line break cuts inside a quotation too, and the quotation goes on after it.
INSTANTIATE_TEST_SUITE_P(
    Values, SplitMessageValueCases,
    ::testing::Values(SplitCase{"CPU too hot@10", {"CPU too hot", "10"}},
                      SplitCase{"CPU too hot", {"CPU too hot"}}, SplitCase{"", {}},
                      SplitCase{"@@", {}}, SplitCase{" a @ 9 @x", {" a ", " 9 ", "x"}},
                      SplitCase{"can't go@on@10", {"can't go@on@10"}},
                      SplitCase{"say 'a@b' ok@10", {"say 'a@b' ok", "10"}},
                      SplitCase{"say \"a@b\"@11", {"say \"a@b\"", "11"}},
                      // A mark of the other kind takes over as the closing one.
                      SplitCase{"'a\"b@c\"@12", {"'a\"b@c\"", "12"}},
                      SplitCase{"'a\"b\"c'@d", {"'a\"b\"c'@d"}},
                      SplitCase{"line1\r\nline2@9", {"line1", "line2", "9"}},
                      SplitCase{"'in\rquote@x'", {"'in", "quote@x'"}}));

// --- Message and title tables ------------------------------------------------

TEST_F(LanguageTest, LoadMessagesFillsTheTablesAndTheCaption) {
    // The keys probe the ends of both tables: message 249 is the last one taken, while 250, title
    // 50 and -1 must be passed over without an error or a write outside the table.
    write("English.ini",
          "[Message Title]\n1=Warning\n3=ALARM:\n-1=ignored\n50=ignored\n"
          "[Message]\n"
          "1=QMV ORVESTA\n"
          "55=CPU temperature too high@10\n"
          "56=CPU temperature too low\n"
          "57=Don't panic@ever\n"
          "58=\n"
          "59=\"quoted @ text\"@9\n"
          "249=last\n250=ignored\n-1=ignored\n");
    LanguageTables t;
    // Entry 2 is in neither section of the file. Loading must leave such entries as they were and
    // not clear the tables first.
    t.MessageTable[2] = {"kept", "14"};
    t.TitleTable[2] = "kept title";
    Form main(nullptr, "MainForm", "TMainForm");
    main.setCaption("H/W Status Monitor");
    FakeHost host;
    // The version is joined to message 1 for the caption, its four numbers separated by dots.
    host.version = platform::FileVersion{2, 1, 0, 7};

    LoadMessages(t, main, folder_, "English", host);

    EXPECT_EQ(t.title(1), "Warning");
    EXPECT_EQ(t.title(3), "ALARM:");
    EXPECT_EQ(t.title(2), "kept title");
    EXPECT_EQ(t.message(2), "kept");
    EXPECT_EQ(t.messageSize(2), "14");
    EXPECT_EQ(t.message(55), "CPU temperature too high");
    EXPECT_EQ(t.messageSize(55), "10");
    EXPECT_EQ(t.message(56), "CPU temperature too low");
    // A message without a size gets 12. The same holds for an empty one, such as 58.
    EXPECT_EQ(t.messageSize(56), "12");
    // The apostrophe opens a quotation that is not closed, so the @ does not cut and the text
    // keeps it. No size is split off, and the default of 12 applies.
    EXPECT_EQ(t.message(57), "Don't panic@ever");
    EXPECT_EQ(t.messageSize(57), "12");
    EXPECT_EQ(t.message(58), "");
    EXPECT_EQ(t.messageSize(58), "12");
    // Not an enclosing pair (the value ends in 9): the marks stay and quote.
    EXPECT_EQ(t.message(59), "\"quoted @ text\"");
    EXPECT_EQ(t.messageSize(59), "9");
    EXPECT_EQ(t.message(249), "last");
    EXPECT_EQ(main.caption(), "QMV ORVESTA V2.1.0.7");

    // Without a readable version the caption stays.
    host.version.reset();
    // The caption is changed first, because the one from the earlier load would look the same
    // whether or not this call had set it.
    main.setCaption("unchanged");
    LoadMessages(t, main, folder_, "English", host);
    EXPECT_EQ(main.caption(), "unchanged");
}

// Loading is not undone on an error: what came before the bad key stays and what comes after it is
// missing. The titles are read before the messages, so a bad title key costs all messages and the
// caption.
TEST_F(LanguageTest, TableKeyThatIsNotANumberRaisesTheConversionError) {
    Form main(nullptr, "MainForm", "TMainForm");
    FakeHost host;
    host.version = platform::FileVersion{2, 1, 0, 7};

    write("English.ini", "[Message Title]\nfirst=x\n[Message]\n1=QMV ORVESTA\n");
    LanguageTables t;
    EXPECT_THROW(LoadMessages(t, main, folder_, "English", host), platform::ConvertError);
    EXPECT_EQ(t.message(1), "");  // the rest was skipped
    EXPECT_EQ(main.caption(), "");

    // Now the bad key stands between two good ones. Message 1 is already in the table when the
    // error comes, and message 4 is not reached. The same tables are used again, which works
    // because the first attempt left message 1 empty.
    write("English.ini", "[Message]\n1=QMV ORVESTA\n2 3=x\n4=y\n");
    EXPECT_THROW(LoadMessages(t, main, folder_, "English", host), platform::ConvertError);
    EXPECT_EQ(t.message(1), "QMV ORVESTA");
    EXPECT_EQ(t.message(4), "");
}

// --- Language list -----------------------------------------------------------

TEST_F(LanguageTest, ListLanguagesSkipsHiddenAndOtherFiles) {
    // The extension counts in any mix of cases, and the name is returned without it but otherwise
    // as written. The rest must be left out: a hidden file, another extension, a backup whose name
    // only contains .ini, and a folder that is named like a language file.
    write("English.ini", "");
    write("FRANCAIS.INI", "");
    write("Deutsch.Ini", "");
    write(".Hidden.ini", "");
    write("readme.txt", "");
    write("English.ini.bak", "");
    fs::create_directory(folder_ / "Folder.ini");
    int pumped = 0;
    // The callback lets the caller keep its window alive while the folder is read.
    const auto names = ListLanguages(folder_, [&] { ++pumped; });

    // The order in which a folder is read is not fixed, so the names are compared as a set. The
    // check of the size after it finds duplicates, which a set would hide.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"English", "FRANCAIS", "Deutsch"}));
    EXPECT_EQ(names.size(), 3u);
    // One call for each of the three listed languages, none for the files passed over.
    EXPECT_EQ(pumped, 3);
    // A folder that does not exist gives an empty list and no exception, and the callback may be
    // null.
    EXPECT_TRUE(ListLanguages(folder_ / "missing", nullptr).empty());
}

// The list accepts an extension in any case, so the lookup has to do so too. Otherwise a language
// could be chosen in the list and English would come up without a word.
TEST_F(LanguageTest, ListedLanguageLoadsItsOwnFileWhateverTheExtensionsCase) {
    write("English.ini", "[Monitor Title]\nCPUFan=CPU Fan\n");
    write("Caps.INI", "[Monitor Title]\nCPUFan=CPU FAN\n");
    write("Mixed.Ini", "");
    for (const auto& name : ListLanguages(folder_, nullptr)) {
        SCOPED_TRACE(name);
        // A name that is not found leads to English.ini, so the stem of the result tells the right
        // file from the fallback.
        EXPECT_EQ(LanguageFile(folder_, name).stem(), name) << "listed but not loaded";
    }
    MainWindow w;
    ApplyMainWindowLanguage(w.form, folder_, "Caps");
    EXPECT_EQ(w.cpuFan.caption(), "CPU FAN");
    // The name itself is matched as listed.
    EXPECT_EQ(LanguageFile(folder_, "caps"), folder_ / "English.ini");
}

// --- The delivered language files --------------------------------------------

fs::path deliveredFolder() {
    return fs::path(QMV_SOURCE_DIR) / "lang";
}

// Every message number the program shows, logs or mails.
const std::vector<int> kMessagesInUse = [] {
    std::vector<int> numbers{1, 3, 4, 5, 6, 7, 9, 10, 11};
    const std::pair<int, int> ranges[] = {
        {12, 41},    // settings dialog checks
        {42, 50},    // password panel
        {51, 59},    // temperature alarms
        {62, 73},    // fan and voltage alarms
        {75, 100},   // normal status, RAID texts, mail report items
        {102, 102},  // sending mail
        {104, 117},  // mail sent, RAID grid, data-log heading, RAID status texts
        {119, 119},  // RAID grid column
        {121, 143},  // RAID start-up failures, dialog checks, RAID states, mail
    };
    for (const auto& [first, last] : ranges) {
        // Both ends belong to the range, so a single number is written as a pair of equal ones,
        // such as 102 and 102.
        for (int n = first; n <= last; ++n) numbers.push_back(n);
    }
    return numbers;
}();

// Messages whose size the popup window uses as its font size.
const std::vector<int> kPopupMessages = [] {
    std::vector<int> numbers;
    for (int n = 51; n <= 59; ++n) numbers.push_back(n);
    for (int n = 62; n <= 73; ++n) numbers.push_back(n);
    for (int n = 82; n <= 97; ++n) numbers.push_back(n);
    numbers.push_back(102);
    numbers.push_back(104);
    return numbers;
}();

// Captions every designed component needs; a missing one would show its
// class name.
const std::vector<std::string> kMonitorTitleKeys{
    "MonitorTab",   "RAIDTab",    "TempGBox",  "FanGBox",     "VoltageGBox", "CPUFan",
    "SystemFan",    "RAIDStatus", "StayOnTop", "SetupMenu",   "MinMenu",     "ExitMenu",
    "MonitorPopup", "SetupPopup", "ExitPopup", "HistoryMenu", "HistoryPopup"};
// The three column headings stand here once without a row number, as the dialog shares them among
// its rows. The row labels themselves are not listed, because they do not take their text from the
// file.
const std::vector<std::string> kSetupTitleKeys{"SetForm",
                                               "MonitorGBox",
                                               "DetectTime_Lbl",
                                               "TempertureDetect_chk",
                                               "FANDetect_chk",
                                               "VolDetect_chk",
                                               "RAIDDetect_chk",
                                               "AlarmItemGBox",
                                               "AlarmCPU_chk",
                                               "AlarmSYS_chk",
                                               "AlarmLocal_chk",
                                               "AlarmFAN1_chk",
                                               "AlarmFAN2_chk",
                                               "AlarmV3_chk",
                                               "AlarmV5_chk",
                                               "AlarmV12_chk",
                                               "AlarmVcore_chk",
                                               "MinLabel",
                                               "MaxLabel",
                                               "ToleranceLabel",
                                               "AlarmTypeGBox",
                                               "Alarm_Popup_Msg_chk",
                                               "Alarm_Popup_Window_chk",
                                               "Alarm_Email_chk",
                                               "LogGBox",
                                               "LogEnable_chk",
                                               "OpenLog_cmd",
                                               "LogDay_lbl",
                                               "TransparentGBox",
                                               "EmailGBox",
                                               "SMTPService_lbl",
                                               "SMTPUserName_lbl",
                                               "SMTPPassword_lbl",
                                               "SSL_lbl",
                                               "SSLEnable_chk",
                                               "SSLPort_lbl",
                                               "SSLEncry_lbl",
                                               "Test_cmd",
                                               "MailAddress_lbl",
                                               "MailSubject_lbl",
                                               "PCName_lbl",
                                               "Label6",
                                               "LoginGBox",
                                               "Password_lbl",
                                               "ChangePass_chk",
                                               "NewPassword_lbl",
                                               "ConfirmPassword_lbl",
                                               "Password_OK_cmd",
                                               "OK_cmd",
                                               "Cancel_cmd"};

// The parameter is the language name, which is also the file's name without its extension.
class DeliveredLanguage : public ::testing::TestWithParam<const char*> {
  protected:
    fs::path file() const { return deliveredFolder() / (std::string(GetParam()) + ".ini"); }
};

TEST_P(DeliveredLanguage, GivesATextForEveryMessageInUse) {
    // An unknown language falls back to English.ini. Without this check a missing German file
    // could pass on the English texts.
    ASSERT_TRUE(fs::exists(file())) << file();
    LanguageTables t;
    Form main(nullptr, "MainForm", "TMainForm");
    FakeHost host;
    host.version = platform::FileVersion{2, 1, 0, 7};
    // The file goes through the program's own loader and not just the ini reader, so the splitting
    // at @ and the quotation rules are tested along with the texts.
    LoadMessages(t, main, deliveredFolder(), GetParam(), host);

    for (int n : kMessagesInUse) {
        EXPECT_FALSE(t.message(n).empty()) << "message " << n;
        // An '@' left in a text means a stray quotation mark swallowed the size.
        EXPECT_EQ(t.message(n).find('@'), std::string::npos) << "message " << n;
        // A message without a size passes, as it gets the default of 12. What fails is a size that
        // is there but is not a number.
        EXPECT_NO_THROW(platform::strToInt(t.messageSize(n))) << "size of message " << n;
    }
    for (int n : kPopupMessages) {
        const int size = platform::strToInt(t.messageSize(n));
        // Both limits are included, and the default of 12 lies between them.
        EXPECT_TRUE(size >= 8 && size <= 14) << "popup size of message " << n;
    }
    EXPECT_FALSE(t.title(1).empty());
    EXPECT_FALSE(t.title(3).empty());
    // The product name must be the same in both languages, since it also forms the caption of the
    // main window.
    EXPECT_EQ(t.message(1), "QMV ORVESTA");
    EXPECT_EQ(main.caption(), "QMV ORVESTA V2.1.0.7");

    // The data-log heading names the eleven fields of a log line.
    EXPECT_EQ(std::count(t.message(110).begin(), t.message(110).end(), ','), 10);
    // The mail failure text uses "\n" for its line breaks.
    EXPECT_NE(t.message(143).find("\\n"), std::string::npos);
    // The disk status texts are compared with the grid cells, so they must
    // differ from each other and from the controller's literal "Error".
    std::set<std::string> statuses{"Error"};
    for (int n : {78, 79, 80, 81, 111, 112, 113, 114, 115, 116, 117}) {
        EXPECT_TRUE(statuses.insert(t.message(n)).second) << "status text " << n;
    }
    // The open-mode caption of the password button is also its designed one.
    const platform::IniFile ini(file());
    // Read straight from the file, because LoadMessages fills only the message and title tables
    // and not the captions of the dialog.
    EXPECT_EQ(ini.readString("Setup Title", "Password_OK_cmd", ""), t.message(43));
}

TEST_P(DeliveredLanguage, NamesEveryDesignedCaptionAndValidFontSizes) {
    ASSERT_TRUE(fs::exists(file())) << file();
    const platform::IniFile ini(file());
    for (const auto& key : kMonitorTitleKeys) {
        // Only the presence of the key is checked here, so an empty caption would pass.
        EXPECT_TRUE(ini.valueExists("Monitor Title", key)) << key;
    }
    for (const auto& key : kSetupTitleKeys) {
        EXPECT_TRUE(ini.valueExists("Setup Title", key)) << key;
    }
    for (const char* key :
         {"HistoryForm", "HourSpan_cmd", "DaySpan_cmd", "WeekSpan_cmd", "Skipped"}) {
        EXPECT_TRUE(ini.valueExists("History Title", key)) << key;
    }
    // Goes through the keys that the file has and not through a fixed list, since a font size is
    // optional. One that can't be converted would raise an error and stop the remaining captions
    // from being applied.
    for (const auto& key : ini.readSection("Font Size")) {
        EXPECT_NO_THROW(platform::strToInt(ini.readString("Font Size", key, ""))) << key;
    }
}

// Compares the names of sections and keys, not the texts: a German entry left in English is not
// found here. Equality works both ways, so a key that only the German file has fails as well.
TEST(DeliveredLanguages, GermanTranslatesEveryEntryOfTheEnglishFile) {
    const platform::IniFile english(deliveredFolder() / "English.ini");
    const platform::IniFile german(deliveredFolder() / "Deutsch.ini");
    const auto sections = english.readSections();
    // Two files that can't be read would both give no sections and count as equal; this check
    // rules that out.
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(german.readSections(), sections);
    for (const auto& section : sections) {
        EXPECT_EQ(german.readSection(section), english.readSection(section)) << section;
    }
}

// A further delivered language is added here by its file name. The comparison with English above
// names the German file directly and needs its own addition.
INSTANTIATE_TEST_SUITE_P(Files, DeliveredLanguage, ::testing::Values("English", "Deutsch"));

}  // namespace
}  // namespace qmv::monitor
