// Tests of the per-user settings file: first start, the encrypted [Email]
// keys, the locale's decimal separator, the dialog's save and the two
// single-key writes. Each test works in its own temporary folder through a
// fake host whose APPDATA and program file lie there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "BuildSettings.h"
#include "monitor/settings/SettingsFile.h"
#include "monitor/settings/Wcdescomp.h"
#include "platform/Exception.h"
#include "platform/ini/IniDocument.h"
#include "tests/support/FakeSystem.h"

namespace qmv::monitor {

// Readable failure output: every key as the file would hold it.
void PrintTo(const AppSettings& settings, std::ostream* out) {
    // GoogleTest finds this overload by argument-dependent lookup. That lookup does not see into
    // an unnamed namespace, so the function must stay outside the one below or failures fall back
    // to a raw byte dump.
    for (const PlainKey& entry : plainKeys()) {
        *out << "\n  [" << entry.section << "] " << entry.key << " = ";
        // Each entry holds a variant of pointers to members, and the generic lambda streams the
        // field in its own type. A bool therefore prints as 1 or 0.
        std::visit([&](auto field) { *out << settings.*field; }, entry.field);
    }
    // The values come from the settings in memory, so a failure shows the readable text and not
    // the hexadecimal form stored in the file.
    for (const EncryptedKey& entry : encryptedKeys()) {
        *out << "\n  [Email] " << entry.key << " = " << settings.*entry.field;
    }
}

namespace {

namespace fs = std::filesystem;

// Expected file contents are built with the same component and key as the program's. The
// comparisons rely on equal text always giving equal hexadecimal output.
std::string encrypted(const std::string& text) {
    return TWCDESComp().EncryStrHex(text, build::CipherKey);
}

// Binary mode keeps "\r\n" and embedded zero bytes exactly as given. The temporary stream closes
// at the end of its statement, so the data is on disk before the caller goes on.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file yields an empty string and not an error, so a comparison with expected contents
// then fails on the text.
std::string readText(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Expects call to throw IniFileError naming the file it could not write.
void expectWriteError(const std::function<void()>& call, const std::string& file) {
    // An exception of another type is not caught here and fails the test through GoogleTest. The
    // message is compared whole, so the path must appear exactly as the settings hold it.
    try {
        call();
        ADD_FAILURE() << "no error, expected a failed write to " << file;
    } catch (const platform::IniFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + file);
    }
}

class SettingsFileTest : public ::testing::Test {
  protected:
    fs::path defaultFile() const { return root_ / "program" / "QMV ORVESTA.ini"; }
    fs::path userFile() const { return root_ / "appdata" / "QMV ORVESTA" / "QMV ORVESTA.ini"; }

    // Starts from a fresh AppSettings each time, as a restart of the program would. Whatever a
    // second call returns must have come from the file or the defaults, not from an earlier load.
    AppSettings load() const {
        AppSettings settings;
        LoadSettings(settings, host_);
        return settings;
    }

    // Parses the file from disk again on each call. A missing key gives nullopt while a key with
    // nothing after the equals sign gives an empty string, and the tests depend on that
    // difference.
    std::optional<std::string> fileValue(const char* section, const char* key) const {
        return platform::IniDocument::load(userFile()).get(section, key);
    }

    // A path whose folder cannot exist: it runs through a regular file.
    std::string blockedPath() const {
        // A regular file in the place of a folder blocks the write even for root, whom permission
        // bits would not stop.
        writeText(root_ / "blocker", "");
        return (root_ / "blocker" / "QMV ORVESTA.ini").string();
    }

    // Members are built in declaration order. The folder must come first because root_ refers to
    // its path and host_ is constructed from it.
    test::TempFolder temp_;
    const fs::path& root_ = temp_.path();
    test::FakeHost host_{temp_};
};

// A key line as the start-up writes it: the value encrypted, empty stays empty.
std::string keyLine(const std::string& key, const std::string& plain, const char* eol = "\n") {
    return key + "=" + (plain.empty() ? "" : encrypted(plain)) + eol;
}

constexpr const char* kDefaultSubject = "System Temperature or Fan Alarm!!";

// [Email] as the first start writes it when the file has none of its keys.
const std::string kDefaultEmailKeys = keyLine("Password", "Pelto") + keyLine("SMTP", "localhost") +
                                      keyLine("SMTPName", "") + keyLine("SMTPPassword", "") +
                                      keyLine("SendTo", "root@localhost") +
                                      keyLine("MailSubject", kDefaultSubject);

TEST_F(SettingsFileTest, FirstStartWithoutDefaultFileWritesOnlyTheEncryptedKeys) {
    const AppSettings settings = load();

    EXPECT_EQ(settings.SettingsFolder, (root_ / "appdata" / "QMV ORVESTA").string() + "/");
    EXPECT_EQ(settings.SettingsFile, userFile().string());
    EXPECT_EQ(settings.LocaleDecimal, ".");
    // The folder, the file and the separator depend on the host, so they are copied over before
    // the comparison. All other compared fields must equal their built-in defaults.
    AppSettings defaults;
    defaults.SettingsFolder = settings.SettingsFolder;
    defaults.SettingsFile = settings.SettingsFile;
    defaults.LocaleDecimal = settings.LocaleDecimal;
    EXPECT_EQ(settings, defaults);
    // The comparison above would hold whatever the defaults were, so these lines pin three of them
    // to literal values.
    EXPECT_EQ(settings.StoredPassword, "Pelto");
    EXPECT_EQ(settings.Smtp, "localhost");
    EXPECT_EQ(settings.SendTo, "root@localhost");

    // Comparing the whole file also shows that no plain key was written and that the appended
    // lines keep this order.
    EXPECT_EQ(readText(userFile()), "[Email]\n" + kDefaultEmailKeys);
}

TEST_F(SettingsFileTest, FirstStartCopiesTheDefaultFileThenAppendsMissingEmailKeys) {
    const std::string defaults =
        "; installed for this board\r\n"
        "[Monitor]\r\n"
        "Detect Time=2000\r\n"
        "[Email]\r\n" +
        keyLine("SMTP", "mail.example.org", "\r\n");
    writeText(defaultFile(), defaults);

    const AppSettings settings = load();

    EXPECT_EQ(settings.DetectTime, 2000);
    EXPECT_EQ(settings.Smtp, "mail.example.org");
    EXPECT_EQ(settings.StoredPassword, "Pelto");
    // SMTP is left out because the copied file already has it. The other five lines follow in the
    // usual order and take the "\r\n" endings of the copied file.
    const std::string appended =
        keyLine("Password", "Pelto", "\r\n") + keyLine("SMTPName", "", "\r\n") +
        keyLine("SMTPPassword", "", "\r\n") + keyLine("SendTo", "root@localhost", "\r\n") +
        keyLine("MailSubject", kDefaultSubject, "\r\n");
    EXPECT_EQ(readText(userFile()), defaults + appended);
    // The mask drops special bits such as set-user-ID, and the rest must equal 0600 exactly. Under
    // a common umask of 022 the default file has mode 0644, so carrying its mode over to the copy
    // would fail here.
    EXPECT_EQ(fs::status(userFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readText(defaultFile()), defaults);
}

TEST_F(SettingsFileTest, LaterStartsLeaveAnExistingFileAlone) {
    writeText(userFile(), "[Email]\n" + kDefaultEmailKeys);
    // The default file offers 2000 for a key the user file lacks. Reading 1500 below shows that
    // the built-in default fills the gap and that the default file is not consulted once a user
    // file exists.
    writeText(defaultFile(), "[Monitor]\nDetect Time=2000\n");

    EXPECT_EQ(load().DetectTime, 1500);
    EXPECT_EQ(readText(userFile()), "[Email]\n" + kDefaultEmailKeys);
}

TEST_F(SettingsFileTest, EncryptedKeysPresentAreDecryptedAndEmptyOnesTakeDefaultsButTheSubject) {
    const std::string file =
        "[Email]\n"
        "Password=\n"
        "SMTP=\n"
        "SMTPName=" +
        encrypted("alarm@example.org") + "\n" + "SMTPPassword=" + encrypted("s3cret pass") + "\n" +
        "SendTo=\n"
        "MailSubject=\n";
    writeText(userFile(), file);

    const AppSettings settings = load();

    EXPECT_EQ(settings.StoredPassword, "Pelto");
    EXPECT_EQ(settings.Smtp, "localhost");
    EXPECT_EQ(settings.SmtpName, "alarm@example.org");
    EXPECT_EQ(settings.SmtpPassword, "s3cret pass");
    EXPECT_EQ(settings.SendTo, "root@localhost");
    // An empty subject is kept as a choice of its own. The default subject applies when the key is
    // missing, as on a first start.
    EXPECT_EQ(settings.MailSubject, "");
    EXPECT_EQ(readText(userFile()), file) << "present keys are not rewritten";
}

TEST_F(SettingsFileTest, SectionAndKeyNamesMatchWithoutRegardToCase) {
    writeText(userFile(), "[MONITOR]\ndetect time=3000\n[EMAIL]\nPASSWORD=" +
                              encrypted("Typed By Hand") + "\n");

    const AppSettings settings = load();

    EXPECT_EQ(settings.DetectTime, 3000);
    EXPECT_EQ(settings.StoredPassword, "Typed By Hand");
    const auto sections = platform::IniDocument::load(userFile()).sections();
    // Had the lookup for writing been case-sensitive, a third section named "Email" would appear
    // in this list.
    EXPECT_EQ(sections, (std::vector<std::string>{"MONITOR", "EMAIL"}))
        << "missing keys go into the existing section";
    EXPECT_EQ(fileValue("Email", "SMTPName"), "");
}

TEST_F(SettingsFileTest, EncryptedValueThatIsNotHexEndsTheLoad) {
    // Letters such as "m" and the dots are not hexadecimal digits, so decryption rejects the value
    // and the exception passes through the load to its caller.
    writeText(userFile(), "[Email]\nSMTP=mail.example.org\n");

    try {
        load();
        ADD_FAILURE() << "no error for a plain-text SMTP value";
    } catch (const platform::Exception& error) {
        EXPECT_EQ(std::string(error.what()), "Error: not a Hex String");
    }
}

TEST_F(SettingsFileTest, IntegerAndBooleanValuesFollowTheIniReadingRules) {
    writeText(userFile(),
              "[Monitor]\n"
              "Detect Time=abc\n"       // not a number: default
              "Fan Monitor Enable=2\n"  // any non-zero integer is true
              "StayOnTop=yes\n"         // not a number: default (on)
              "[Alarm]\n"
              "Local Max=99999999999\n"  // beyond 32 bits: default
              "FAN1 Min=\n"              // empty: default
              "CPU Min=-5\n"
              "[Form]\n"
              "Transparent=$14\n"  // hexadecimal
              "[Log]\n"
              "Record Time=12abc\n"
              "[Email]\n"
              "SSL Port=0x24B\n"
              "Encryption= 3 \n" +
                  kDefaultEmailKeys);

    const AppSettings settings = load();

    EXPECT_EQ(settings.DetectTime, 1500);
    EXPECT_TRUE(settings.FanMonitorEnable);
    EXPECT_TRUE(settings.StayOnTop);
    // 99999999999 is above 2147483647, the largest 32-bit signed value. The default is taken
    // instead of a wrapped or clamped number.
    EXPECT_EQ(settings.LocalMax, 80);
    EXPECT_EQ(settings.Fan1Min, 1000);
    EXPECT_EQ(settings.CpuMin, -5);
    // The dollar sign marks hexadecimal, so $14 is 1 * 16 + 4 = 20.
    EXPECT_EQ(settings.Transparent, 20);
    // The whole text must be a number. The leading 12 is not taken from "12abc".
    EXPECT_EQ(settings.RecordTime, 0);
    // The 0x prefix is accepted as well: 2 * 256 + 4 * 16 + 11 = 587.
    EXPECT_EQ(settings.SslPort, 587);
    EXPECT_EQ(settings.Encryption, 3);
}

struct SeparatorCase {
    std::string locale;
    std::vector<std::string> expected;  // the eight windows, in file order below
};

void PrintTo(const SeparatorCase& c, std::ostream* out) {
    *out << "locale '" << c.locale << "'";
}

class DecimalSeparatorTest : public SettingsFileTest,
                             public ::testing::WithParamInterface<SeparatorCase> {};

// Values written under either locale are read with the user's separator.
TEST_P(DecimalSeparatorTest, VoltageWindowsTakeTheLocaleSeparator) {
    // Both separators are mixed within the windows, so each locale finds some values to convert
    // and some already right. "11" has no separator and must come through unchanged.
    writeText(userFile(),
              "[Alarm]\n3.3V Max=3,6\n3.3V Min=3.0\n5V Max=5,5\n5V Min=4.5\n"
              "12V Max=12,6\n12V Min=11\nVcore Max=1,55\nVcore Min=0.9\n[Email]\n" +
                  kDefaultEmailKeys);
    // The locale must be set before the load, which is when the separator is read and the values
    // are converted.
    host_.decimal = GetParam().locale;

    const AppSettings s = load();

    EXPECT_EQ(s.LocaleDecimal, GetParam().locale);
    EXPECT_EQ((std::vector<std::string>{s.V33Max, s.V33Min, s.V5Max, s.V5Min, s.V12Max, s.V12Min,
                                        s.VcoreMax, s.VcoreMin}),
              GetParam().expected);
}

// With "." the text "3,6" becomes "3.6" and "3.0" stays. With "," it is the other way round: "3,6"
// stays and "3.0" becomes "3,0".
INSTANTIATE_TEST_SUITE_P(
    Locales, DecimalSeparatorTest,
    ::testing::Values(SeparatorCase{".", {"3.6", "3.0", "5.5", "4.5", "12.6", "11", "1.55", "0.9"}},
                      SeparatorCase{",", {"3,6", "3,0", "5,5", "4,5", "12,6", "11", "1,55", "0,9"}},
                      // No separator from the locale: the values are kept rather than
                      // losing their separator and growing tenfold.
                      SeparatorCase{"", {"3,6", "3.0", "5,5", "4.5", "12,6", "11", "1,55", "0.9"}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the separator
        // itself cannot serve as one.
        return info.param.locale == "." ? "Point" : info.param.locale == "," ? "Comma" : "None";
    });

// Every field away from its default (a value the file must carry back).
AppSettings changedSettings(const AppSettings& loaded) {
    // Copying the loaded settings keeps SettingsFile, which the save needs to find its target, and
    // the separator the host reported.
    AppSettings s = loaded;
    s.DetectTime = 2500;
    s.TemperatureMonitorEnable = s.FanMonitorEnable = s.VoltageMonitorEnable = true;
    s.RaidMonitorEnable = true;
    s.LocalMax = 70, s.LocalMin = 5, s.CpuMax = 90, s.CpuMin = -10, s.SysMax = 60, s.SysMin = 1;
    s.Fan1Max = 5000, s.Fan1Min = 800, s.Fan2Max = 4000, s.Fan2Min = 600;
    s.LocalTolerance = 4, s.CpuTolerance = 5, s.SysTolerance = 6;
    s.Fan1Tolerance = 30, s.Fan2Tolerance = 40;
    // The voltages use a point because the fake host's locale does by default. With a comma here
    // the reload would convert them and the comparison after the save would fail.
    s.V33Max = "3.6", s.V33Min = "3.0", s.V5Max = "5.5", s.V5Min = "4.5";
    s.V12Max = "12.6", s.V12Min = "11.4", s.VcoreMax = "1.55", s.VcoreMin = "0.9";
    s.LocalAlarmEnable = s.CpuAlarmEnable = s.SysAlarmEnable = s.Fan1AlarmEnable = true;
    s.Fan2AlarmEnable = s.V33AlarmEnable = s.V5AlarmEnable = s.V12AlarmEnable = true;
    s.VcoreAlarmEnable = s.EmailAlarm = s.PopupMessageAlarm = s.PopupWindowAlarm = true;
    s.Transparent = 40;
    s.Language = "Deutsch";
    s.LogEnable = true;
    s.RecordTime = 10, s.MaxRecordTime = 30;
    s.PopupText = "CPU fan too slow";
    s.Authentication = true;
    s.SslPort = 587, s.Encryption = 4;
    s.Smtp = "smtp.example.org", s.SmtpName = "alarm@example.org";
    s.SmtpPassword = "mail pass";
    s.SendTo = "ops@example.org;boss@example.org";
    s.MailSubject = "[HOST] alarm";
    // Neither is the dialog's to write.
    s.StoredPassword = "not saved";
    s.StayOnTop = false;
    return s;
}

// fiveVoltKept tells whether a save under this chip code writes the 5V window and its alarm
// switch. Where it is false the keys stay out of the file and a reload shows the defaults.
struct ChipCase {
    int chipCode;
    bool fiveVoltKept;
};

void PrintTo(const ChipCase& c, std::ostream* out) {
    *out << "chip 0x" << std::hex << c.chipCode;
}

class SaveSettingsTest : public SettingsFileTest, public ::testing::WithParamInterface<ChipCase> {};

TEST_P(SaveSettingsTest, SavedSettingsLoadBackExceptWhatTheDialogDoesNotOwn) {
    // The comment and the foreign section stand for content the program does not know. They must
    // survive both the load, which appends the [Email] keys, and the save.
    writeText(userFile(), "; kept\n[Custom]\nkeep=me\n");
    const AppSettings changed = changedSettings(load());

    SaveSettings(changed, GetParam().chipCode);
    const AppSettings reloaded = load();

    AppSettings expected = changed;
    const AppSettings defaults;
    // The first load stored the default password in the file and the save leaves that key alone.
    // The reload therefore returns the default and not the "not saved" held in memory.
    expected.StoredPassword = defaults.StoredPassword;
    expected.StayOnTop = defaults.StayOnTop;
    if (!GetParam().fiveVoltKept) {
        expected.V5Max = defaults.V5Max;
        expected.V5Min = defaults.V5Min;
        expected.V5AlarmEnable = defaults.V5AlarmEnable;
    }
    EXPECT_EQ(reloaded, expected);
    EXPECT_EQ(fileValue("Alarm", "5V Max").has_value(), GetParam().fiveVoltKept);
    // The key must be absent altogether. If the save had written it, the false set in
    // changedSettings would come back on reload.
    EXPECT_EQ(fileValue("Monitor", "StayOnTop"), std::nullopt);
    EXPECT_EQ(fileValue("Email", "SMTPPassword"), encrypted("mail pass"));
    EXPECT_EQ(fileValue("Email", "Alarm Message"), "CPU fan too slow");
    EXPECT_EQ(fileValue("Custom", "keep"), "me");
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(readText(userFile()).rfind("; kept\n[Custom]\nkeep=me\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(ChipCodes, SaveSettingsTest,
                         ::testing::Values(ChipCase{0x5C, false}, ChipCase{0x97, true},
                                           ChipCase{0x98, true}, ChipCase{0x50, false}),
                         [](const auto& info) {
                             // Builds names such as Chip0x5C. They must differ between cases, and
                             // the code in hexadecimal keeps them apart.
                             std::ostringstream name;
                             name << "Chip0x" << std::hex << std::uppercase << info.param.chipCode;
                             return name.str();
                         });

TEST_F(SettingsFileTest, EmptySmtpAccountIsSavedAsEmptyValues) {
    AppSettings settings = load();
    settings.SmtpName.clear();
    settings.SmtpPassword.clear();

    // An empty account field must reach the file as nothing after the equals sign, not as the
    // encryption of an empty text.
    SaveSettings(settings, 0x5C);

    EXPECT_EQ(fileValue("Email", "SMTPName"), "");
    EXPECT_EQ(fileValue("Email", "SMTPPassword"), "");
}

TEST_F(SettingsFileTest, PasswordChangeHoldsAfterARestart) {
    AppSettings settings = load();

    WritePassword(settings, "N3w-Pass");

    // The call updates the caller's settings as well as the file, so the new password holds at
    // once without a reload.
    EXPECT_EQ(settings.StoredPassword, "N3w-Pass");
    EXPECT_EQ(fileValue("Email", "Password"), encrypted("N3w-Pass"));
    EXPECT_EQ(load().StoredPassword, "N3w-Pass");
}

TEST_F(SettingsFileTest, StayOnTopBoxWritesItsStateOnly) {
    AppSettings settings = load();

    WriteStayOnTop(settings, false);
    EXPECT_EQ(fileValue("Monitor", "StayOnTop"), "0");
    EXPECT_FALSE(load().StayOnTop);

    WriteStayOnTop(settings, true);
    EXPECT_EQ(fileValue("Monitor", "StayOnTop"), "1");
    // The second write replaced the 0 in place, since one StayOnTop line remains. The section did
    // not exist before and was added after [Email].
    EXPECT_EQ(readText(userFile()), "[Email]\n" + kDefaultEmailKeys + "[Monitor]\nStayOnTop=1\n");
}

// Editors that save UTF-8 put a byte order mark first; it hid the first
// section header, and with it the monitoring switches.
TEST_F(SettingsFileTest, ByteOrderMarkIsReadAsNothingAndKept) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string file = bom + "[Monitor]\r\nDetect Time=3000\r\n";
    writeText(userFile(), file);

    EXPECT_EQ(load().DetectTime, 3000);
    // Only the beginning is compared, because the load appends the missing [Email] keys behind it.
    EXPECT_EQ(readText(userFile()).substr(0, file.size()), file);
}

// UTF-16 (as some editors save) or lines ending in CR alone would be read as
// no settings at all and then get lines appended in another encoding.
TEST_F(SettingsFileTest, FileInAnUnreadableTextFormEndsTheLoadNamingIt) {
    // The explicit length is needed because the text contains zero bytes. Built from the bare
    // literal, the string would end after its first three bytes.
    const std::string utf16("\xFF\xFE[\0M\0]\0\r\0\n\0", 12);
    for (const std::string& file : {utf16, std::string("[Monitor]\rDetect Time=3000\r")}) {
        writeText(userFile(), file);
        try {
            load();
            ADD_FAILURE() << "loaded";
        } catch (const platform::IniFileError& error) {
            // Only the beginning of the message is fixed. The reason after the colon may differ
            // between the two forms.
            EXPECT_EQ(
                std::string(error.what()).rfind("Cannot read " + userFile().string() + ": ", 0), 0u)
                << error.what();
        }
        // Both texts lack the [Email] keys, so the load must refuse the file before it gets to
        // appending them.
        EXPECT_EQ(readText(userFile()), file);
    }
}

TEST_F(SettingsFileTest, WritesIntoAnUnwritablePlaceNameTheFile) {
    AppSettings settings;
    settings.SettingsFile = blockedPath();

    expectWriteError([&] { SaveSettings(settings, 0x97); }, settings.SettingsFile);
    expectWriteError([&] { WriteStayOnTop(settings, false); }, settings.SettingsFile);
    expectWriteError([&] { WritePassword(settings, "kept in memory"); }, settings.SettingsFile);
    // The new password is set in memory before the write is tried, so it stays in force for the
    // running program even though the file could not be written.
    EXPECT_EQ(settings.StoredPassword, "kept in memory");
}

TEST_F(SettingsFileTest, FirstStartInAnUnwritableFolderFailsOnTheFirstWrite) {
    host_.env["APPDATA"] = (root_ / "blocker").string();
    const std::string file = (root_ / "blocker" / "QMV ORVESTA" / "QMV ORVESTA.ini").string();
    writeText(root_ / "blocker", "");
    // The default file already has all the encrypted keys, so none would need appending. The write
    // that fails is the copy to the user's folder, and the error must name that target and not the
    // source.
    writeText(defaultFile(), "[Email]\n" + kDefaultEmailKeys);

    expectWriteError([&] { load(); }, file);
}

}  // namespace
}  // namespace qmv::monitor
