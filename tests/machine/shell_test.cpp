// The simulated shell: command lines split as the system splits them, which
// programs start, and the CPAU stand-in's two commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>

#include "machine/services/ServiceDatabase.h"
#include "machine/shell/CommandLine.h"
#include "machine/shell/SimulatedShell.h"
#include "tests/support/TempFolder.h"

namespace qmv::machine {
namespace {

TEST(CommandLine, BlanksSeparateQuotesGroupBackslashesAreLiteralUnlessBeforeAQuote) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"-u my user", {"-u", "my", "user"}},
        {"-ex \"C:\\Program Files\\QMV.exe\" -enc", {"-ex", "C:\\Program Files\\QMV.exe", "-enc"}},
        {"a\\\\\"b c\" d", {"a\\b c", "d"}},
        {"a\\\"b", {"a\"b"}},
        {"  \t ", {}},
        {"\"\"", {""}},
    };
    // In the third line two backslashes before a quote give one backslash, and the quote still
    // opens a group, so the blank in it is kept: a\b c. In the fourth a single one makes the quote
    // an ordinary character. Blanks alone give no word, but an empty pair of quotes gives one
    // empty word.
    for (const auto& c : cases) {
        std::vector<std::string> words;
        for (const auto& w : splitCommandLine(c.line)) words.push_back(w.text);
        EXPECT_EQ(words, c.words) << c.line;
    }
}

TEST(SimulatedShell, StartsOnlyTheStandInFoundInTheCallersFolderWithTheOpenVerb) {
    test::TempFolder state;
    test::TempFolder caller;
    SimulatedShell shell(state.path(), caller.path());
    const std::string job = (caller / "QMV.job").string();
    // User and password are written without quotes although they hold blanks, so each value has to
    // run on to the next switch and not just to the next blank.
    const std::string encode = "-u a b -p x y -ex \"C:\\QMV.exe\" -enc -file \"" + job + "\"";

    EXPECT_FALSE(shell.startProgram("cpau.exe", "open", encode, "", 0));  // no file yet
    caller.write("CPAU.exe", "stand-in");
    caller.write("other.exe", "program");
    EXPECT_FALSE(shell.startProgram("cpau.exe", "print", encode, "", 0));
    // The file exists in the folder, so this is refused for its name and not because it is
    // missing.
    EXPECT_FALSE(shell.startProgram("other.exe", "open", "", "", 0));
    EXPECT_TRUE(shell.cpau().commandLines().empty());

    // The file is called CPAU.exe: upper and lower case do not matter for the name, and further
    // down an empty verb counts as open.
    EXPECT_TRUE(shell.startProgram("cpau.exe", "open", encode, "", 0));
    // The job keeps user and program but no password.
    EXPECT_EQ(caller.read("QMV.job"), "[job]\nuser=a b\nprogram=C:\\QMV.exe\n");
    EXPECT_TRUE(shell.startProgram("CPAU.EXE", "", "-dec -file \"" + job + "\" -lwp", "", 0));
    // Encoding only writes the job file; decoding it is what starts a program, so two command
    // lines give one start. Fatal, because the entry is used next.
    ASSERT_EQ(shell.cpau().starts().size(), 1u);
    EXPECT_EQ(shell.cpau().starts()[0].user, "a b");
    EXPECT_EQ(shell.cpau().starts()[0].program, "C:\\QMV.exe");
    EXPECT_EQ(shell.cpau().commandLines().size(), 2u);
    // The password has three characters and the record eight asterisks, so not even its length can
    // be read from the log.
    EXPECT_EQ(state.read("cpau/commands.log"),
              "CPAU.exe -u a b -p ******** -ex \"C:\\QMV.exe\" -enc -file \"" + job +
                  "\"\nCPAU.exe -dec -file \"" + job + "\" -lwp\nstarted C:\\QMV.exe as a b\n");

    // The folders lie below the state folder, not in the home of whoever runs the test.
    EXPECT_EQ(shell.folderPath(platform::shellfolder::CommonStartup),
              (state.path() / "shell" / "Start Menu/Programs/Startup").string());
    EXPECT_TRUE(
        std::filesystem::is_directory(shell.folderPath(platform::shellfolder::CommonDesktop)));
    EXPECT_EQ(shell.folderPath(0x05), "");  // not a folder the simulated shell has
}

TEST(SimulatedShell, APasswordHoldingSwitchWordsStaysOutOfTheRecordAndTheJob) {
    test::TempFolder state;
    test::TempFolder caller;
    caller.write("CPAU.exe", "stand-in");
    SimulatedShell shell(state.path(), caller.path());
    const std::string job = (caller / "QMV.job").string();
    // The password here is "pa -ex ss -p qq -enc". Ending it at the first -ex would put "ss -p qq
    // -enc" into the log and take the wrong program for the job; the real program is named by the
    // last -ex.
    const std::string encode =
        "-u a -p pa -ex ss -p qq -enc -ex \"C:\\QMV.exe\" -enc -file \"" + job + "\"";
    EXPECT_TRUE(shell.startProgram("cpau.exe", "open", encode, "", 0));
    EXPECT_EQ(caller.read("QMV.job"), "[job]\nuser=a\nprogram=C:\\QMV.exe\n");
    EXPECT_EQ(state.read("cpau/commands.log"),
              "CPAU.exe -u a -p ******** -ex \"C:\\QMV.exe\" -enc -file \"" + job + "\"\n");
}

// Without HOME the machine's state goes to a folder of the user's own, not
// to one every user can write.
TEST(MachineStateFolder, WithoutAHomeIsAPrivateFolderOfTheUser) {
    test::TempFolder tmp;
    const std::string own = "qmv-orvesta-" + std::to_string(::geteuid());
    // The environment belongs to the whole test process, so the old values are put back at the
    // end. An empty optional means the variable was not set, which is different from being set to
    // nothing.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"HOME", "XDG_STATE_HOME", "QMV_MACHINE_STATE", "TMPDIR"}) {
        const char* value = std::getenv(name);
        // Copied before the variable is removed, since the pointer from getenv may no longer be
        // valid after the environment changes.
        saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        ::unsetenv(name);
    }
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    // The mode is set by a separate chmod because the one used at creation is narrowed by the
    // umask and might not leave the folder open to all.
    std::filesystem::create_directory(tmp / own);
    ::chmod((tmp / own).c_str(), 0777);  // left open by someone: closed again
    EXPECT_EQ(ServiceDatabase::defaultStateFolder(), tmp / own / "machine");
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link, so the mode checked is that of
    // the folder in TMPDIR.
    ASSERT_EQ(::lstat((tmp / own).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A link put there in its place is no folder of ours.
    std::filesystem::remove(tmp / own);
    std::filesystem::create_directory(tmp / "elsewhere");
    // The target belongs to the same user, so a check of the owner that follows the link would
    // accept it; only looking at the link itself tells the difference.
    std::filesystem::create_directory_symlink(tmp / "elsewhere", tmp / own);
    EXPECT_THROW(ServiceDatabase::defaultStateFolder(), std::runtime_error);
    for (const auto& [name, value] : saved) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

}  // namespace
}  // namespace qmv::machine
