/*
 * Exercises INI reading and writing through IniFile, which works on a path, and IniDocument, which
 * holds the text in memory. Most tests put exact bytes into a folder of their own, make a few
 * calls and compare the resulting bytes or the folder listing. Reads fall back to the caller's
 * default for absent files, sections and keys. Writes keep the bytes they do not concern, normally
 * go through a temporary file that is renamed into place, and throw IniFileError when they fail. A
 * few tests change process-wide state, such as the umask or the current folder, and put it back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/files/AtomicFile.h"
#include "platform/ini/IniDocument.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TempFolder.h"

namespace qmv::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class IniTest : public ::testing::Test {
  protected:
    // Only builds the path; nothing is created until a test writes there.
    fs::path file(const std::string& name = "settings.ini") const { return dir_ / name; }

    // Truncates and refills the same file, so an existing file keeps its mode and its hard links.
    // The fatal assertion needs a void function and ends only this helper, not the calling test.
    static void writeText(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        ASSERT_TRUE(out.good());
    }
    // A file that cannot be opened gives an empty string, the same as an empty file, so tests that
    // care about the difference also look at the folder.
    static std::string readText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The mask drops the file type and leaves the permission bits together with set-user-ID,
    // set-group-ID and sticky. If stat fails, the zeroed structure gives 0.
    static mode_t modeOf(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // A set makes the comparison independent of directory order. Names that begin with a dot are
    // listed too, which the checks for leftover temporary files depend on.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Writes text to a file, applies one write and returns the new text.
    std::string afterWrite(const std::string& text, const std::string& section,
                           const std::string& key, const std::string& value) {
        const fs::path path = file();
        // Replaces whatever an earlier call left in settings.ini, so one test can run many
        // independent cases.
        writeText(path, text);
        IniFile(path).writeString(section, key, value);
        return readText(path);
    }

    test::TempFolder temp_;
    // Must stay below temp_: members are initialised in the order they are declared, and this one
    // calls a method of temp_.
    const fs::path& dir_ = temp_.path();
};

// --- Reading -------------------------------------------------------------

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;  // kDefault when the default must come back
};

// No text in the table contains this string, so getting it back shows that the key was not found.
constexpr const char* kDefault = "<default>";

// IniTest is already a googletest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class IniReadTest : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, ReadString) {
    const ReadCase& c = GetParam();
    writeText(file(), c.text);
    const IniFile ini(file());
    EXPECT_EQ(ini.readString(c.section, c.key, kDefault), c.expected);
    // A key with an empty value still exists: EmptyValue expects "" from the read and true here.
    EXPECT_EQ(ini.valueExists(c.section, c.key), c.expected != kDefault);
    // The document gives the same answer as the file class.
    const auto value = IniDocument::parse(c.text).get(c.section, c.key);
    // get() takes no default; an absent key comes back as an empty optional and is mapped to
    // kDefault for the comparison.
    EXPECT_EQ(value.value_or(kDefault), c.expected);
}

// Outer blanks go first, then one pair of equal quotes, so a quoted " in " keeps its inner blanks
// and ""x"" becomes "x" with its quotes. The first equals sign splits the line: k=a=b gives a=b.
// Names ignore case for ASCII letters only, so the bytes C4 and E4 differ. For repeated names the
// first one counts, and keys in a later section of the same name cannot be found. A key above the
// first header belongs to no section, not even to the one with the empty name, which needs a []
// line.
INSTANTIATE_TEST_SUITE_P(
    Table, IniReadTest,
    ::testing::Values(
        ReadCase{"Plain", "[Email]\nSMTP=mail.example\n", "Email", "SMTP", "mail.example"},
        ReadCase{"SectionInCapitals", "[EMAIL]\nSMTP=x\n", "Email", "SMTP", "x"},
        ReadCase{"QueryInOtherCase", "[Email]\nPassword=p\n", "EMail", "PASSWORD", "p"},
        ReadCase{"NonAsciiNotFolded", "[\xC4]\nk=v\n", "\xE4", "k", kDefault},
        ReadCase{"NonAsciiExact", "[\xC4]\n\xE4=\xF6\xFF\n", "\xC4", "\xE4", "\xF6\xFF"},
        ReadCase{"BlanksAroundNameAndValue", "[S]\n \t key \t= \t value \t\n", "S", "key", "value"},
        ReadCase{"InnerBlanksKept", "[S]\nk=a  b\tc\n", "S", "k", "a  b\tc"},
        ReadCase{"KeyWithInnerBlank", "[Monitor]\nDetect Time=1500\n", "monitor", "detect time",
                 "1500"},
        ReadCase{"QueryTrimmed", "[S]\nk=v\n", " S\t", "\tk ", "v"},
        ReadCase{"SectionNameTrimmed", "[  S  ]\nk=v\n", "S", "k", "v"},
        ReadCase{"TextAfterHeader", "[S] ; note\nk=v\n", "S", "k", "v"},
        ReadCase{"EmptyValue", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"BlankValue", "[S]\nk=   \n", "S", "k", ""},
        ReadCase{"EqualsInValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ReadCase{"SemicolonInValue", "[S]\nk=a ; b\n", "S", "k", "a ; b"},
        ReadCase{"DoubleQuotes", "[S]\nk=\"quoted\"\n", "S", "k", "quoted"},
        ReadCase{"SingleQuotes", "[S]\nk='quoted'\n", "S", "k", "quoted"},
        ReadCase{"QuotesAfterTrim", "[S]\nk=  \" in \"  \n", "S", "k", " in "},
        ReadCase{"OnePairOnly", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
        ReadCase{"EmptyQuotes", "[S]\nk=\"\"\n", "S", "k", ""},
        ReadCase{"LoneQuote", "[S]\nk=\"\n", "S", "k", "\""},
        ReadCase{"MixedQuotes", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
        ReadCase{"OpeningQuoteOnly", "[S]\nk=\"x\n", "S", "k", "\"x"},
        ReadCase{"InnerQuotes", "[S]\nk=a\"b\"\n", "S", "k", "a\"b\""},
        ReadCase{"MissingKey", "[S]\nk=v\n", "S", "other", kDefault},
        ReadCase{"MissingSection", "[S]\nk=v\n", "T", "k", kDefault},
        ReadCase{"EmptyFile", "", "S", "k", kDefault},
        ReadCase{"EmptyKeyName", "[S]\n=v\n", "S", "", kDefault},
        ReadCase{"CommentLine", "[S]\n;k=comment\n", "S", "k", kDefault},
        ReadCase{"IndentedComment", "[S]\n  ;k=comment\n", "S", "k", kDefault},
        ReadCase{"CommentBeforeKey", "[S]\n;k=comment\nk=real\n", "S", "k", "real"},
        ReadCase{"CommentedSection", ";[S]\nk=v\n", "S", "k", kDefault},
        ReadCase{"HashIsNoComment", "[S]\n#k=v\n", "S", "#k", "v"},
        ReadCase{"LineWithoutEquals", "[S]\nk\n", "S", "k", kDefault},
        ReadCase{"LineWithoutEqualsSkipped", "[S]\njunk line\nk=v\n", "S", "k", "v"},
        ReadCase{"KeyBeforeFirstSection", "k=v\n[S]\nj=w\n", "S", "k", kDefault},
        ReadCase{"KeyBeforeFirstSectionNoName", "k=v\n[S]\n", "", "k", kDefault},
        ReadCase{"KeyBelongsToItsSection", "[A]\nk=a\n[B]\nk=b\n", "B", "k", "b"},
        ReadCase{"KeyNotInOtherSection", "[A]\nk=a\n[B]\n", "B", "k", kDefault},
        ReadCase{"DuplicateKeyFirstWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        ReadCase{"DuplicateSectionFirstWins", "[S]\nk=1\n[T]\n[s]\nk=2\n", "S", "k", "1"},
        ReadCase{"LaterDuplicateSectionInvisible", "[S]\na=1\n[s]\nb=2\n", "S", "b", kDefault},
        ReadCase{"Crlf", "[S]\r\nk=v\r\nj=w\r\n", "S", "k", "v"},
        ReadCase{"CrlfSectionName", "[S]\r\nk=v\r\n", "S", "k", "v"},
        ReadCase{"MixedLineEndings", "[S]\r\na=1\nb=2\r\n", "S", "b", "2"},
        ReadCase{"NoFinalLineEnding", "[S]\nk=v", "S", "k", "v"},
        ReadCase{"BracketWithoutCloseIsKeyLine", "[S]\n[x=1\n", "S", "[x", "1"},
        ReadCase{"LastBracketEndsName", "[a]b]\nk=v\n", "a]b", "k", "v"},
        ReadCase{"EmptySectionName", "[]\nk=v\n", "", "k", "v"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct IntegerCase {
    const char* value;  // nullptr: key missing
    std::int32_t expected;
};

class IniIntegerTest : public IniTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IniIntegerTest, ReadInteger) {
    const IntegerCase& c = GetParam();
    // For a null value the section is written without the key, so the read meets an existing
    // section that lacks it.
    writeText(file(), c.value ? std::string("[S]\nk=") + c.value + "\n" : "[S]\n");
    EXPECT_EQ(IniFile(file()).readInteger("S", "k", -77), c.expected) << (c.value ? c.value : "");
}

// Outer blanks and quotes are gone before the conversion, so "  42  " gives 42 and a quoted 12
// gives 12, while the inner blank of "1 2" still spoils the number. Text that is out of range
// gives the default instead of a wrapped value, but $FFFFFFFF fits in 32 bits and reads as -1.
INSTANTIATE_TEST_SUITE_P(
    Table, IniIntegerTest,
    ::testing::Values(IntegerCase{"1500", 1500}, IntegerCase{"-17", -17}, IntegerCase{"+5", 5},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$1f", 31},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"  42  ", 42},
                      IntegerCase{"\"12\"", 12}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{nullptr, -77},
                      IntegerCase{"", -77}, IntegerCase{"abc", -77}, IntegerCase{"12abc", -77},
                      IntegerCase{"1.5", -77}, IntegerCase{"0x", -77}, IntegerCase{"$", -77},
                      IntegerCase{"2147483648", -77}, IntegerCase{"0x100000000", -77},
                      IntegerCase{"1 2", -77}, IntegerCase{"x1F", -77}));

// The value is read as a number and anything but zero is true. Text that is no number, such as
// yes, or an empty value gives the default. For the numeric keys the default is the opposite of
// the expected answer, so a fallback would show.
TEST_F(IniTest, ReadBool) {
    writeText(file(), "[S]\none=1\nzero=0\ntwo=2\nminus=-1\nhexzero=0x0\nbad=yes\nempty=\n");
    const IniFile ini(file());
    EXPECT_TRUE(ini.readBool("S", "one", false));
    EXPECT_FALSE(ini.readBool("S", "zero", true));
    EXPECT_TRUE(ini.readBool("S", "two", false));
    EXPECT_TRUE(ini.readBool("S", "minus", false));
    EXPECT_FALSE(ini.readBool("S", "hexzero", true));
    EXPECT_TRUE(ini.readBool("S", "bad", true));
    EXPECT_FALSE(ini.readBool("S", "bad", false));
    EXPECT_TRUE(ini.readBool("S", "empty", true));
    EXPECT_TRUE(ini.readBool("S", "missing", true));
    EXPECT_FALSE(ini.readBool("S", "missing", false));
}

// The quotes come off before the cut. quotedExact takes 2049 characters in the file and still
// yields all 2047; quotedLonger takes 2102 and yields 2047 without a quote. Cutting first would
// lose the closing quote and leave the opening one in the value.
TEST_F(IniTest, ValuesAreCutTo2047Characters) {
    const std::string exact(2047, 'a');
    const std::string longer(3000, 'b');
    const std::string quotedExact = "\"" + std::string(2047, 'c') + "\"";
    const std::string quotedLonger = "'" + std::string(2100, 'd') + "'";
    writeText(file(), "[S]\nexact=" + exact + "\nlonger=" + longer +
                          "\nquotedExact=" + quotedExact + "\nquotedLonger=" + quotedLonger + "\n");
    const IniFile ini(file());
    EXPECT_EQ(ini.readString("S", "exact", ""), exact);
    EXPECT_EQ(ini.readString("S", "longer", ""), std::string(2047, 'b'));
    EXPECT_EQ(ini.readString("S", "quotedExact", ""), std::string(2047, 'c'));
    EXPECT_EQ(ini.readString("S", "quotedLonger", ""), std::string(2047, 'd'));
}

// Trimming and quote removal apply to text from the file only; the caller's default passes through
// with its blanks and quotes.
TEST_F(IniTest, DefaultIsReturnedUnchanged) {
    writeText(file(), "[S]\n");
    EXPECT_EQ(IniFile(file()).readString("S", "k", "  \"NULL\"  "), "  \"NULL\"  ");
}

// A path with no file behind it acts as an empty document: defaults come back, the lists are empty
// and no call throws.
TEST_F(IniTest, MissingFileReadsAsEmpty) {
    const IniFile ini(file("missing.ini"));
    EXPECT_EQ(ini.readString("S", "k", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("S", "k", 1500), 1500);
    EXPECT_TRUE(ini.readBool("S", "k", true));
    EXPECT_FALSE(ini.sectionExists("S"));
    EXPECT_FALSE(ini.valueExists("S", "k"));
    EXPECT_TRUE(ini.readSection("S").empty());
    EXPECT_TRUE(ini.readSections().empty());
    EXPECT_FALSE(fs::exists(file("missing.ini")));  // reading creates nothing
}

TEST_F(IniTest, UnreadableFileReadsAsEmpty) {
    fs::create_directory(file("folder.ini"));  // not a file: cannot be read
    const IniFile ini(file("folder.ini"));
    EXPECT_EQ(ini.readString("S", "k", "dflt"), "dflt");
    EXPECT_TRUE(ini.readSections().empty());
    const IniFile underFile(file("settings.ini") / "x.ini");
    // By the time of the read settings.ini is a regular file, so the path of underFile leads
    // through something that is not a folder. That too must end in the default and not in an
    // error.
    writeText(file("settings.ini"), "[S]\nk=v\n");
    EXPECT_EQ(underFile.readString("S", "k", "dflt"), "dflt");
}

// A repeated key is listed once in its first spelling, so B=3 adds nothing to b. Comments, lines
// without an equals sign and the line with an empty key are left out, as are pre, which stands
// above the first header, and q, which belongs to the second [s].
TEST_F(IniTest, ReadSectionListsKeysInFileOrder) {
    writeText(
        file(),
        "pre=0\n[S]\nb=1\n;c=2\na=\nB=3\nno equals\n=x\n Delta Key = 4\n[T]\nz=1\n[s]\nq=9\n");
    const IniFile ini(file());
    EXPECT_EQ(ini.readSection("s"), (std::vector<std::string>{"b", "a", "Delta Key"}));
    EXPECT_EQ(ini.readSection("T"), (std::vector<std::string>{"z"}));
    EXPECT_TRUE(ini.readSection("missing").empty());
}

// ONE repeats One and is dropped, and blanks inside the brackets are trimmed. The section with the
// empty name is not listed, although a read that asks for it by "" can find its keys.
TEST_F(IniTest, ReadSectionsListsSectionsInFileOrder) {
    writeText(file(), "k=1\n[One]\n[two]\nx=1\n[ONE]\n[]\n;[Hidden]\n[ Three ]\n");
    EXPECT_EQ(IniFile(file()).readSections(), (std::vector<std::string>{"One", "two", "Three"}));
}

// For IniFile a header alone is not enough: Empty holds only a comment and Junk only a line
// without an equals sign, so neither exists. Callers that need to know about the bare header have
// to ask the document.
TEST_F(IniTest, SectionExistsNeedsAKey) {
    writeText(file(), "[Email]\nPassword=\n[Empty]\n; comment only\n[Junk]\nno equals\n");
    const IniFile ini(file());
    EXPECT_TRUE(ini.sectionExists("EMail"));
    EXPECT_TRUE(ini.sectionExists("EMAIL"));
    EXPECT_FALSE(ini.sectionExists("Empty"));
    EXPECT_FALSE(ini.sectionExists("Junk"));
    EXPECT_FALSE(ini.sectionExists("Missing"));
    EXPECT_TRUE(ini.valueExists("email", "password"));  // present, though empty
    EXPECT_FALSE(ini.valueExists("Email", "SMTP"));
    const IniDocument document = IniDocument::load(file());
    EXPECT_TRUE(document.hasSection("empty"));  // the document sees the header
    EXPECT_FALSE(document.hasSection("Missing"));
}

// --- Writing -------------------------------------------------------------

TEST_F(IniTest, UpdateInPlaceKeepsEverythingElse) {
    const std::string before =
        "; QMV ORVESTA settings\n"
        "\n"
        "[Monitor]\n"
        "  Detect Time = 1500  \n"
        "StayOnTop=1\n"
        "\n"
        "[Email]\n"
        "; encrypted\n"
        "SMTP=abc\n"
        "odd line\n";
    // Only the value is replaced. Indentation, key spelling and the blanks around the equals sign
    // stay, but the two blanks after 1500 disappear together with the old value.
    const std::string after =
        "; QMV ORVESTA settings\n"
        "\n"
        "[Monitor]\n"
        "  Detect Time = 2000\n"
        "StayOnTop=1\n"
        "\n"
        "[Email]\n"
        "; encrypted\n"
        "SMTP=abc\n"
        "odd line\n";
    EXPECT_EQ(afterWrite(before, "MONITOR", "detect time", "2000"), after);
}

TEST_F(IniTest, UpdateKeepsKeySpelling) {
    EXPECT_EQ(afterWrite("[Email]\nPassword=old\n", "EMAIL", "PASSWORD", "new"),
              "[Email]\nPassword=new\n");
    EXPECT_EQ(afterWrite("[S]\nk=\n", "S", "k", "v"), "[S]\nk=v\n");
    // Writing an empty value keeps the key line; it does not remove the key.
    EXPECT_EQ(afterWrite("[S]\nk=old\n", "S", "k", ""), "[S]\nk=\n");
}

TEST_F(IniTest, UpdateWritesFirstOccurrence) {
    EXPECT_EQ(afterWrite("[A]\nk=1\nK=2\n[B]\n[a]\nk=3\n", "A", "k", "9"),
              "[A]\nk=9\nK=2\n[B]\n[a]\nk=3\n");
    // j stands only in the second [a], which reads do not see. The write therefore adds it to the
    // first section, where a later read finds it, and leaves j=3 alone.
    EXPECT_EQ(afterWrite("[A]\nk=1\n[B]\n[a]\nj=3\n", "A", "j", "9"),
              "[A]\nk=1\nj=9\n[B]\n[a]\nj=3\n");
}

// A new key goes right below the last key line of its section, or below the header if there is
// none. Blank lines and comments that lead over to the next section thus stay next to it. A last
// line without an ending gets one first, so that the new key does not run into it.
TEST_F(IniTest, AppendGoesAfterLastKeyLine) {
    EXPECT_EQ(afterWrite("[A]\nk1=1\n\n; comment\n[B]\nx=1\n", "a", "k2", "2"),
              "[A]\nk1=1\nk2=2\n\n; comment\n[B]\nx=1\n");
    EXPECT_EQ(afterWrite("[A]\nk1=1\nno equals\nk3=3\ntrailing junk\n", "A", "k4", "4"),
              "[A]\nk1=1\nno equals\nk3=3\nk4=4\ntrailing junk\n");
    EXPECT_EQ(afterWrite("pre=1\n[A]\n\n[B]\nx=1\n", "A", "k", "v"),
              "pre=1\n[A]\nk=v\n\n[B]\nx=1\n");
    EXPECT_EQ(afterWrite("[A]\nk=1", "A", "j", "2"), "[A]\nk=1\nj=2\n");
    EXPECT_EQ(afterWrite("[A]", "A", "j", "2"), "[A]\nj=2\n");
}

// A new section goes to the end of the text without a blank line of its own; one that is already
// there stays. If the last line has no ending, it is added before the header.
TEST_F(IniTest, MissingSectionIsAppended) {
    EXPECT_EQ(afterWrite("[A]\nk=1\n", "Email", "SMTP", "x"), "[A]\nk=1\n[Email]\nSMTP=x\n");
    EXPECT_EQ(afterWrite("[A]\nk=1\n\n", "B", "x", "2"), "[A]\nk=1\n\n[B]\nx=2\n");
    EXPECT_EQ(afterWrite("[A]\nk=1", "B", "x", "2"), "[A]\nk=1\n[B]\nx=2\n");
    EXPECT_EQ(afterWrite("; only a comment", "B", "x", "2"), "; only a comment\n[B]\nx=2\n");
    EXPECT_EQ(afterWrite("", "B", "x", "2"), "[B]\nx=2\n");
    // Section and key are trimmed before they are written, the value is not. The blanks around v
    // reach the file, though a read would trim them.
    EXPECT_EQ(afterWrite("[A]\n", " B\t", " x ", " v "), "[A]\n[B]\nx= v \n");
}

// Added lines copy the style of the text, and so does the ending that a last line was lacking:
// after "[A]\r\nk=1" both k and the new j end in CR LF.
TEST_F(IniTest, CrlfStyleIsKept) {
    EXPECT_EQ(afterWrite("[A]\r\nk=1\r\n", "A", "k", "2"), "[A]\r\nk=2\r\n");
    EXPECT_EQ(afterWrite("[A]\r\nk=1\r\n", "A", "j", "2"), "[A]\r\nk=1\r\nj=2\r\n");
    EXPECT_EQ(afterWrite("[A]\r\nk=1\r\n", "B", "x", "3"), "[A]\r\nk=1\r\n[B]\r\nx=3\r\n");
    EXPECT_EQ(afterWrite("[A]\r\nk=1", "A", "j", "2"), "[A]\r\nk=1\r\nj=2\r\n");
    // Style of the first line ending; other lines keep their own.
    EXPECT_EQ(afterWrite("[A]\nk=1\r\n", "A", "j", "2"), "[A]\nk=1\r\nj=2\n");
}

// There is no save or flush call: once a write returns, the file holds it. Sections appear in the
// order of their first use, and booleans are stored as 1 and 0, which readBool takes back as
// numbers.
TEST_F(IniTest, WrittenValuesReadBack) {
    const IniFile ini(file());
    ini.writeInteger("Alarm", "CPU Min", -5);
    ini.writeInteger("Alarm", "CPU Max", 80);
    ini.writeBool("Monitor", "StayOnTop", true);
    ini.writeBool("Monitor", "Fan Monitor Enable", false);
    ini.writeString("Form", "Language", "English");
    EXPECT_EQ(readText(file()),
              "[Alarm]\nCPU Min=-5\nCPU Max=80\n[Monitor]\nStayOnTop=1\nFan Monitor Enable=0\n"
              "[Form]\nLanguage=English\n");
    EXPECT_EQ(ini.readInteger("alarm", "cpu min", 0), -5);
    EXPECT_TRUE(ini.readBool("monitor", "stayontop", false));
    EXPECT_FALSE(ini.readBool("Monitor", "Fan Monitor Enable", true));
    EXPECT_EQ(ini.readString("FORM", "LANGUAGE", ""), "English");
}

// The section is found whatever its case, so no second [Email] is started. Writing an empty value
// to an absent key still adds the line.
TEST_F(IniTest, SectionTypedInCapitalsIsWrittenInPlace) {
    const std::string text = "[EMAIL]\nSMTP=abc\n";
    EXPECT_EQ(afterWrite(text, "Email", "SMTPName", ""), "[EMAIL]\nSMTP=abc\nSMTPName=\n");
}

TEST_F(IniTest, NewFileIsCreatedWithMode0600) {
    // The umask can only take permissions away, so with 0 the file shows exactly the mode it was
    // created with. The mask belongs to the whole process and is put back before the checks.
    const mode_t old = ::umask(0);  // even a permissive umask gives 0600
    IniFile(file("new.ini")).writeString("Email", "Password", "abc");
    ::umask(022);
    IniFile(file("new2.ini")).writeString("Email", "Password", "abc");
    ::umask(old);
    EXPECT_EQ(readText(file("new.ini")), "[Email]\nPassword=abc\n");
    EXPECT_EQ(modeOf(file("new.ini")), 0600u);
    EXPECT_EQ(modeOf(file("new2.ini")), 0600u);
}

// A save puts a new file under the old name, so the old mode has to be carried over; otherwise the
// file would end up with the mode of the new one. The modes are set with chmod because the umask
// does not affect it.
TEST_F(IniTest, ExistingFileKeepsItsMode) {
    writeText(file(), "[S]\nk=1\n");
    ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
    IniFile(file()).writeString("S", "k", "2");
    EXPECT_EQ(modeOf(file()), 0644u);
    ASSERT_EQ(::chmod(file().c_str(), 0640), 0);
    IniFile(file()).writeString("T", "k", "2");
    EXPECT_EQ(modeOf(file()), 0640u);
    EXPECT_EQ(readText(file()), "[S]\nk=2\n[T]\nk=2\n");
}

// Expects the exact message with the path the IniFile was made with. An exception of another type
// is not caught here and fails the calling test.
void expectWriteError(const IniFile& ini) {
    try {
        ini.writeString("S", "k", "v");
        ADD_FAILURE() << "no error writing " << ini.path();
    } catch (const IniFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.path().string());
    }
}

// The failed write must leave nothing behind, neither the two absent folders nor a temporary file
// in the nearest existing one.
TEST_F(IniTest, WriteIntoMissingFolderThrows) {
    const IniFile ini(file("missing") / "sub" / "x.ini");
    expectWriteError(ini);
    EXPECT_FALSE(fs::exists(file("missing")));  // no folder is created
    EXPECT_TRUE(entries().empty());
}

TEST_F(IniTest, WriteUnderARegularFileThrows) {
    writeText(file("afile"), "not a folder");
    const IniFile ini(file("afile") / "x.ini");
    expectWriteError(ini);
    // The typed writers must fail in the same way as writeString, with the same exception type.
    EXPECT_THROW(ini.writeInteger("S", "k", 1), IniFileError);
    EXPECT_THROW(ini.writeBool("S", "k", true), IniFileError);
    EXPECT_EQ(readText(file("afile")), "not a folder");
    EXPECT_EQ(entries(), (std::set<std::string>{"afile"}));
}

// Reading such a path gives defaults, as for an empty file, but a write must fail and leave the
// folder standing.
TEST_F(IniTest, WriteOverAFolderThrows) {
    fs::create_directory(file("folder.ini"));
    expectWriteError(IniFile(file("folder.ini")));
    EXPECT_TRUE(fs::is_directory(file("folder.ini")));
    EXPECT_EQ(entries(), (std::set<std::string>{"folder.ini"}));  // no temporary file left
}

TEST_F(IniTest, WriteMessageUsesThePathAsGiven) {
    // The path contains a detour through "..": normalised it would be no-such-folder-qmv/x.ini, so
    // the message shows whether the caller's spelling was kept.
    const fs::path relative = "no-such-folder-qmv/../no-such-folder-qmv/x.ini";
    try {
        IniFile(relative).writeString("S", "k", "v");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to write to no-such-folder-qmv/../no-such-folder-qmv/x.ini");
    }
}

// Read-only for every user, root included (the tests run as root in CI).
TEST_F(IniTest, ReadOnlyFileThrows) {
    writeText(file(), "[S]\nk=1\n");
    // Renaming over a file needs write permission on its folder, not on the file. The save
    // therefore has to respect the file's own mode, or the rename would replace a read-only file.
    ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
    expectWriteError(IniFile(file()));
    EXPECT_EQ(readText(file()), "[S]\nk=1\n");
}

TEST_F(IniTest, LineBreakInValueThrowsAndKeepsFile) {
    const std::string text = "[S]\nk=1\n";
    writeText(file(), text);
    const IniFile ini(file());
    // Written as it stands, the last of these values would end the line and open a section of its
    // own. The checks after the loop are for names that would not read back: a=b would split at
    // its equals sign, ;k would be a comment, [k] a header, and a single blank trims to nothing.
    for (const char* bad : {"a\nb", "a\r\nb", "a\r", "\n[Other]\nx=1"}) {
        try {
            ini.writeString("Email", "Alarm Message", bad);
            ADD_FAILURE() << "no error";
        } catch (const IniFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file().string());
        }
    }
    EXPECT_THROW(ini.writeString("S", "a=b", "v"), IniFileError);
    EXPECT_THROW(ini.writeString("S", ";k", "v"), IniFileError);
    EXPECT_THROW(ini.writeString("S", "[k]", "v"), IniFileError);
    EXPECT_THROW(ini.writeString("S", " ", "v"), IniFileError);
    EXPECT_THROW(ini.writeString("S\n", "k", "v"), IniFileError);
    EXPECT_EQ(readText(file()), text);
    // The refused writes must not leave a temporary file either.
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.ini"}));
}

TEST_F(IniTest, WritesLeaveNoTemporaryFiles) {
    const IniFile ini(file());
    // Twenty saves go to five keys. The last value of i for k0 is 15 and for k4 it is 19, which
    // gives the text expected below.
    for (int i = 0; i < 20; ++i) ini.writeInteger("S", "k" + std::to_string(i % 5), i);
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.ini"}));
    EXPECT_EQ(readText(file()), "[S]\nk0=15\nk1=16\nk2=17\nk3=18\nk4=19\n");

    // A save killed midway: a child runs into a file-size limit, whose default
    // action ends it in the middle of writing the temporary file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of this signal may also write a core file; a limit of zero prevents
        // that.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Only the soft limit is lowered. The complete text is far longer than 16 bytes, so
        // writing the temporary file is bound to run into it.
        const rlimit small{16, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // If the write outlived the limit, _exit(0) would end the child normally and the parent's
        // check for a signal would fail. _exit also skips destructors, so the child does not
        // remove the folder that the parent still uses.
        ini.writeString("S", "long", std::string(100, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    ASSERT_EQ(entries().size(), 2u);  // the killed save's temporary file

    // Of our own name but in use by a save in progress: kept.
    const fs::path busy = file(".settings.ini.tmp.busy01");
    writeText(busy, "");
    const int busyFd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    // The lock is what marks a temporary file as in use. It belongs to this one opening of the
    // file, so it also holds against another opening in the same process, and the test can play
    // the part of a second program.
    ASSERT_EQ(::flock(busyFd, LOCK_EX), 0);
    writeText(file(".other.ini.tmp.abcdef"), "");  // another file's: kept
    // This save also clears away what the killed child left, which is why that file is absent from
    // the listing below.
    ini.writeInteger("S", "k0", 0);
    ::close(busyFd);
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.ini", ".settings.ini.tmp.busy01",
                                                ".other.ini.tmp.abcdef"}));
    // Closing the descriptor released the lock. The busy file now counts as a leftover and goes
    // with this save, while the one named after other.ini stays.
    ini.writeInteger("S", "k0", 1);
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.ini", ".other.ini.tmp.abcdef"}));
}

// The temporary file needs a folder that takes new files; a writable file in
// one that does not (no write bit: read-only for root too) is rewritten in
// place.
TEST_F(IniTest, WritableFileInReadOnlyFolderIsWrittenInPlace) {
    // Rewriting in place must also cut the file to its new length; otherwise the tail of this long
    // comment would remain behind k=2.
    writeText(file(), "[S]\nk=1\n; a long comment that the new text is shorter than\n");
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    const std::string text = "[S]\nk=2\n";
    // The result is 0 on success. It is kept and checked only after the folder is writable again,
    // because a fatal failure in between would leave a folder whose entries cannot be removed.
    const bool written = writeFileAtomically(file(), text) == 0;
    // Writing in place needs a file that already exists. A new one cannot be created in this
    // folder, so the write throws.
    EXPECT_THROW(IniFile(file("new.ini")).writeString("S", "k", "1"), IniFileError);
    ::chmod(dir_.c_str(), 0755);
    EXPECT_TRUE(written);
    EXPECT_EQ(readText(file()), text);
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.ini"}));
}

TEST_F(IniTest, WriteReplacesTheFileInsteadOfRewritingIt) {
    // A hard link to the old file keeps the old content: the new content went
    // to a new file that was renamed over the name, never into the old file.
    writeText(file(), "[S]\nk=1\n");
    // From here both names stand for one file. Rewriting it in place would change the text under
    // both.
    fs::create_hard_link(file(), file("old.ini"));
    IniFile(file()).writeString("S", "k", "2");
    EXPECT_EQ(readText(file("old.ini")), "[S]\nk=1\n");
    EXPECT_EQ(readText(file()), "[S]\nk=2\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.ini", "old.ini"}));
}

TEST_F(IniTest, WriteFollowsSymbolicLink) {
    writeText(file("real.ini"), "[S]\nk=1\n");
    ASSERT_EQ(::chmod(file("real.ini").c_str(), 0640), 0);
    fs::create_symlink("real.ini", file("link.ini"));
    // The link has to be followed before the rename: a rename onto link.ini itself would replace
    // the link with a regular file and leave real.ini with the old text.
    IniFile(file("link.ini")).writeString("S", "k", "2");
    EXPECT_TRUE(fs::is_symlink(file("link.ini")));
    EXPECT_EQ(readText(file("real.ini")), "[S]\nk=2\n");
    EXPECT_EQ(modeOf(file("real.ini")), 0640u);
    EXPECT_EQ(entries(), (std::set<std::string>{"real.ini", "link.ini"}));
}

TEST_F(IniTest, RelativePathWorks) {
    const fs::path old = fs::current_path();
    // The bare name has no folder part, so the temporary file has to go into the current folder.
    // That folder is shared by the whole process; the check before it is put back is a non-fatal
    // one, so a mismatch does not skip the way back.
    fs::current_path(dir_);
    IniFile ini("rel.ini");
    ini.writeString("S", "k", "v");
    EXPECT_EQ(ini.readString("S", "k", ""), "v");
    fs::current_path(old);
    EXPECT_EQ(readText(file("rel.ini")), "[S]\nk=v\n");
}

// --- The document ----------------------------------------------------------

TEST(IniDocumentTest, TextRoundTripsExactly) {
    // text() must return exactly what parse() was given, even where it is no proper INI text: lone
    // carriage returns, zero bytes or a start with FF FE. The explicit length keeps the zero
    // bytes, since a string made from a plain literal ends at the first one.
    for (const std::string& text :
         {std::string(""), std::string("\n"), std::string("\r\n"), std::string("[S]"),
          std::string("[S]\r\nk = v \r\n\r\n;c\n"), std::string("a\rb\n\r\r\n"),
          std::string("k=v\r"), std::string("\0[S]\0\n=\0", 9), std::string("\xFF\xFE[S]\n")}) {
        EXPECT_EQ(IniDocument::parse(text).text(), text);
    }
}

// The writes build on each other in memory and touch no file. CPU Min lands above the blank line
// that separates the sections, smtp finds the key spelled SMTP, and Log starts a new section with
// the CR LF of the rest.
TEST(IniDocumentTest, SeveralWritesInOneOpening) {
    IniDocument document = IniDocument::parse("[Alarm]\r\nCPU Max=80\r\n\r\n[Email]\r\nSMTP=\r\n");
    document.set("Alarm", "CPU Max", "85");
    document.set("Alarm", "CPU Min", "5");
    document.set("EMAIL", "smtp", "0a1b");
    document.set("Log", "Enable", "1");
    EXPECT_EQ(document.text(),
              "[Alarm]\r\nCPU Max=85\r\nCPU Min=5\r\n\r\n[Email]\r\nSMTP=0a1b\r\n[Log]\r\n"
              "Enable=1\r\n");
    EXPECT_EQ(document.keys("alarm"), (std::vector<std::string>{"CPU Max", "CPU Min"}));
    EXPECT_EQ(document.sections(), (std::vector<std::string>{"Alarm", "Email", "Log"}));
    EXPECT_EQ(document.get("email", "SMTP"), "0a1b");
}

// With no line ending to copy the style from, new lines end in LF.
TEST(IniDocumentTest, NewDocumentUsesLf) {
    IniDocument document;
    document.set("S", "k", "v");
    EXPECT_EQ(document.text(), "[S]\nk=v\n");
}

TEST(IniDocumentTest, TrailingCarriageReturnStaysContent) {
    // "k=v\r" without a line ending: the CR belongs to the value and must stay
    // there when a line ending is added.
    IniDocument document = IniDocument::parse("[S]\nk=v\r");
    ASSERT_EQ(document.get("S", "k"), "v\r");
    document.set("S", "j", "w");
    // The style of this text is LF, but a bare LF after "k=v\r" would form a CR LF ending and cut
    // the value down to v. The line therefore gets a full CR LF, of which a read removes only the
    // last two bytes, while the new j line ends in plain LF.
    EXPECT_EQ(document.text(), "[S]\nk=v\r\r\nj=w\n");
    EXPECT_EQ(IniDocument::parse(document.text()).get("S", "k"), "v\r");
}

// Each refused call must throw before the text changes. A carriage return at the end of a name is
// an error and is not trimmed away as a blank would be.
TEST(IniDocumentTest, InvalidWritesLeaveDocumentUnchanged) {
    const std::string text = "[S]\nk=1\n";
    IniDocument document = IniDocument::parse(text);
    EXPECT_THROW(document.set("S", "k", "1\n2"), IniFileError);
    EXPECT_THROW(document.set("S", "", "v"), IniFileError);
    EXPECT_THROW(document.set("S", "k\r", "v"), IniFileError);
    EXPECT_THROW(document.set("S\r", "k", "v"), IniFileError);
    EXPECT_EQ(document.text(), text);
}

// An absent file is a valid start for an update and loads as empty text. Something that exists but
// cannot be read throws, because saving over it would discard content that was never seen.
TEST_F(IniTest, LoadForUpdateRefusesUnreadableFile) {
    fs::create_directory(file("folder.ini"));
    EXPECT_THROW(IniDocument::loadForUpdate(file("folder.ini")), IniFileError);
    EXPECT_EQ(IniDocument::loadForUpdate(file("missing.ini")).text(), "");
    // afile is not created in this test, so this is a file in an absent folder. It loads as empty
    // as well; the error comes only with the save.
    EXPECT_EQ(IniDocument::loadForUpdate(file("afile") / "x.ini").text(), "");
}

TEST_F(IniTest, DocumentSaveIsAtomicAndExact) {
    const std::string text = "; c\r\n[S]\r\nk=1\r\n";
    writeText(file(), text);
    IniDocument document = IniDocument::load(file());
    EXPECT_EQ(document.text(), text);
    document.set("S", "j", "2");
    document.save(file());
    EXPECT_EQ(readText(file()), "; c\r\n[S]\r\nk=1\r\nj=2\r\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.ini"}));
    // A document can be saved to another path than the one it was loaded from. save() does not
    // create folders and reports the failure as an exception.
    EXPECT_THROW(document.save(file("missing") / "x.ini"), IniFileError);
}

// --- Text forms ----------------------------------------------------------

TEST_F(IniTest, Utf8ByteOrderMarkIsReadAsNothingAndKept) {
    // If these three bytes counted as part of the first line, it would not begin with a bracket
    // and the Monitor section would be lost. They are skipped for reading but written back with
    // every save.
    const std::string bom = "\xEF\xBB\xBF";
    writeText(file(), bom + "[Monitor]\r\nMonitor Time=30\r\n");
    const IniFile ini(file());
    EXPECT_EQ(ini.readString("Monitor", "Monitor Time", ""), "30");
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Monitor"}));
    ini.writeString("Monitor", "Monitor Time", "20");
    EXPECT_EQ(readText(file()), bom + "[Monitor]\r\nMonitor Time=20\r\n");
    // Only at the very start.
    writeText(file(), "\n" + bom + "[Monitor]\nMonitor Time=30\n");
    // On the second line the mark is ordinary content, so that line is no header and Monitor Time
    // stands outside any section. The same IniFile object sees the new text, although the file was
    // replaced after its last call.
    EXPECT_EQ(ini.readString("Monitor", "Monitor Time", "none"), "none");
}

TEST_F(IniTest, UnreadableTextFormIsRefusedNamingTheFileAndNeverAppendedTo) {
    // Zero bytes fill half of the UTF-16 texts, so their lengths are given explicitly; a plain
    // literal would end at the first zero.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"UTF-16 LE", std::string("\xFF\xFE[\0S\0]\0\n\0", 10)},
        {"UTF-16 BE", std::string("\xFE\xFF\0[\0S\0]\0\n", 10)},
        {"UTF-16 without mark", std::string("[\0S\0]\0\n\0k\0=\0", 12)},
        {"CR alone", "[S]\rk=1\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(file(), c.text);
        try {
            IniDocument::load(file());
            ADD_FAILURE() << "read";
        } catch (const IniFileError& error) {
            // Only the presence of the path is checked, so the rest of the message may be worded
            // freely.
            EXPECT_NE(std::string(error.what()).find(file().string()), std::string::npos)
                << error.what();
        }
        // A write has to read the file first and must stop there too. Appending a section in
        // single bytes would mix two text forms in one file.
        EXPECT_THROW(IniFile(file()).writeString("S", "k", "2"), IniFileError);
        EXPECT_EQ(readText(file()), c.text);
    }
}

// --- Large files -----------------------------------------------------------

TEST_F(IniTest, BlankLinesAndCommentsKeepTheirPlaceAmongWrites) {
    // Runs of lines that are neither headers nor keys are kept together; a
    // write still lands after the last key line and keeps every other byte.
    const std::string text = "\n\n;a\r\n[S]\n\n k = 1\n;c\n\n\n[T]\n\nx\n";
    IniDocument document = IniDocument::parse(text);
    EXPECT_EQ(document.text(), text);
    document.set("S", "j", "2");
    document.set("T", "m", "3");
    // j follows k = 1, the only key line of S, and stays above the comment. T has no key, since x
    // lacks an equals sign, so m goes straight below the header. Both new lines end in LF like the
    // first line, although the ;a line ends in CR LF.
    EXPECT_EQ(document.text(), "\n\n;a\r\n[S]\n\n k = 1\nj=2\n;c\n\n\n[T]\nm=3\n\nx\n");
    EXPECT_EQ(document.get("s", "K"), "1");
}

}  // namespace
}  // namespace qmv::platform
