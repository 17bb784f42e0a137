// The simulated shell: command lines split as the system splits them, which
// programs start, and the CPAU stand-in's two commands.
#include <gtest/gtest.h>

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
    const std::string encode = "-u a b -p x y -ex \"C:\\QMV.exe\" -enc -file \"" + job + "\"";

    EXPECT_FALSE(shell.startProgram("cpau.exe", "open", encode, "", 0));  // no file yet
    caller.write("CPAU.exe", "stand-in");
    caller.write("other.exe", "program");
    EXPECT_FALSE(shell.startProgram("cpau.exe", "print", encode, "", 0));
    EXPECT_FALSE(shell.startProgram("other.exe", "open", "", "", 0));
    EXPECT_TRUE(shell.cpau().commandLines().empty());

    EXPECT_TRUE(shell.startProgram("cpau.exe", "open", encode, "", 0));
    EXPECT_EQ(caller.read("QMV.job"), "[job]\nuser=a b\nprogram=C:\\QMV.exe\n");
    EXPECT_TRUE(shell.startProgram("CPAU.EXE", "", "-dec -file \"" + job + "\" -lwp", "", 0));
    ASSERT_EQ(shell.cpau().starts().size(), 1u);
    EXPECT_EQ(shell.cpau().starts()[0].user, "a b");
    EXPECT_EQ(shell.cpau().starts()[0].program, "C:\\QMV.exe");
    EXPECT_EQ(shell.cpau().commandLines().size(), 2u);
    EXPECT_EQ(state.read("cpau/commands.log"),
              "CPAU.exe -u a b -p ******** -ex \"C:\\QMV.exe\" -enc -file \"" + job +
                  "\"\nCPAU.exe -dec -file \"" + job + "\" -lwp\nstarted C:\\QMV.exe as a b\n");

    EXPECT_EQ(shell.folderPath(platform::shellfolder::CommonStartup),
              (state.path() / "shell" / "Start Menu/Programs/Startup").string());
    EXPECT_TRUE(
        std::filesystem::is_directory(shell.folderPath(platform::shellfolder::CommonDesktop)));
    EXPECT_EQ(shell.folderPath(0x05), "");  // not a folder the simulated shell has
}

}  // namespace
}  // namespace qmv::machine
