// Startjob: the encoding command line, the shortcut and its replacement in
// the common shell folders, the file dialogs, and the password kept out of
// our files and output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "machine/shell/SimulatedShell.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPlatform.h"
#include "tools/startjob/StartjobForm.h"

namespace qmv::startjob {
namespace {

namespace fs = std::filesystem;

// The shell folders as the simulated PC lays them out in its state folder.
const char* const kPlaces[] = {"Desktop/QMV ORVESTA.lnk", "Start Menu/QMV ORVESTA.lnk",
                               "Start Menu/Programs/Startup/QMV ORVESTA.lnk",
                               "Start Menu/Programs/QMV ORVESTA/QMV ORVESTA.lnk"};

// The simulated shell works on both folders: tool is where the program keeps CPAU.exe, its job
// file and its shortcut, state is where the shell folders lie. They are declared before shell,
// which takes their paths in its constructor, and so are removed only after it is gone.
struct Startjob : ::testing::Test {
    test::TempFolder tool;   // the program's folder
    test::TempFolder state;  // the simulated PC's state
    test::TestPlatform platform;
    machine::SimulatedShell shell{state.path(), tool.path()};
    platform::Form root{nullptr, "Application", "TApplication"};
    TForm1* form = nullptr;

    Startjob() { platform.app.title = "Startjob"; }

    std::string toolFolder() const { return tool.path().string() + "/"; }
    std::string job() const { return toolFolder() + "QMV.job"; }
    fs::path shellFile(const char* place) const { return state.path() / "shell" / place; }

    // With false, CPAU.exe is not written, but one from an earlier open() in the same test stays.
    // The form is made again on each call, and form then points at the newest.
    TForm1& open(bool withTool = true) {
        if (withTool) tool.write("CPAU.exe", "stand-in");
        form = &root.make<TForm1>(platform.app, shell, toolFolder());
        form->FormCreate();
        form->show();
        return *form;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : platform.ui.boxes) {
            EXPECT_EQ(box.caption, "Startjob");
            texts.push_back(box.text);
        }
        return texts;
    }
};

// Runs a shell command; returns what it printed and sets its exit status.
std::string commandOutput(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    // This is the wait status, not the exit code: an exit with 1 reads as 256 on Linux, so a
    // caller that wants the code needs WEXITSTATUS. Zero means exit code 0 in either form.
    status = ::pclose(pipe);
    return output;
}

TEST_F(Startjob, TheWindowAsDesigned) {
    TForm1& f = open();
    EXPECT_EQ(f.caption(), "KR QMV Sctipt tool");
    EXPECT_EQ(f.clientWidth(), 334);
    EXPECT_EQ(f.clientHeight(), 203);
    EXPECT_EQ(f.Label1->caption(), "User Name (user or domain\\user)");
    EXPECT_EQ(f.Password_txt->passwordChar, '*');
    EXPECT_EQ(f.QMVPath_txt->text(), "C:\\Program Files\\QMV ORVESTA\\QMV ORVESTA.exe");
    // A doubled ampersand in a caption shows as one; a single one would mark the next letter as
    // the access key.
    EXPECT_EQ(f.Script_cmd->caption(), "Create Script && Shortcuts");
    EXPECT_EQ(f.JOBPath_txt->text(), job());
    EXPECT_GE(f.JOBPath_txt->bounds().top, f.clientHeight());  // below the client area
    EXPECT_TRUE(f.minimizeButton());
    EXPECT_FALSE(f.borderIcons.maximize);
}

// A shortcut path that is a symbolic link is replaced itself: the file it
// names (written as root, it could be any file) stays as it was.
TEST_F(Startjob, ShortcutsThatAreSymbolicLinksAreReplacedNotWhatTheyName) {
    tool.write("victim", "keep");
    // Both the new shortcut in the tool folder and the one on the desktop start as links to the
    // same file, so a write that follows either would change "keep".
    fs::create_symlink(tool / "victim", tool / kShortcutName);
    fs::create_directories(shellFile(kPlaces[0]).parent_path());
    fs::create_symlink(tool / "victim", shellFile(kPlaces[0]));
    TForm1& f = open();
    f.User_txt->setText("admin");
    f.Password_txt->setText("pw");
    f.Script_cmdClick();
    EXPECT_EQ(tool.read("victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(f.newShortcut()));
    EXPECT_FALSE(fs::is_symlink(shellFile(kPlaces[0])));
    EXPECT_EQ(test::readFile(shellFile(kPlaces[0])), test::readFile(f.newShortcut()));
    EXPECT_FALSE(f.failed());
    EXPECT_EQ(messages(), std::vector<std::string>{text::kReplaced});
}

TEST_F(Startjob, AccountPassesUnquotedPathsQuotedAndNothingIsReplacedWhereNoShortcutWas) {
    TForm1& f = open();
    f.User_txt->setText("QMV DOMAIN\\night admin");
    f.Password_txt->setText("open sesame");
    f.QMVPath_txt->setText("C:\\Program Files\\QMV ORVESTA\\QMV ORVESTA.exe");
    const int64_t before = platform.clock.monotonicMs();
    f.Script_cmd->click();

    ASSERT_EQ(shell.cpau().commandLines().size(), 1u);
    // Account and password contain blanks, so quotes put around either would show as a difference
    // here. Only the program path and the job path are quoted.
    EXPECT_EQ(shell.cpau().commandLines()[0],
              "-u QMV DOMAIN\\night admin -p open sesame -ex \"C:\\Program Files\\QMV "
              "ORVESTA\\QMV ORVESTA.exe\" -enc -file \"" +
                  job() + "\"");
    EXPECT_TRUE(fs::exists(job()));
    EXPECT_TRUE(fs::exists(f.newShortcut()));
    EXPECT_EQ(platform.clock.monotonicMs() - before, 3000);  // the two waits
    // The success message comes although none of the four places had a shortcut to replace.
    EXPECT_EQ(messages(), std::vector<std::string>{text::kReplaced});
    for (const char* place : kPlaces) EXPECT_FALSE(fs::exists(shellFile(place))) << place;
}

TEST_F(Startjob, ExistingShortcutsAreReplacedAndTheOtherPlacesLeftAlone) {
    for (const char* place : {kPlaces[0], kPlaces[3]})
        state.write("shell/" + std::string(place), "old");
    TForm1& f = open();
    f.User_txt->setText("admin");
    f.Password_txt->setText("pw");
    f.Script_cmdClick();
    const std::string shortcut = test::readFile(f.newShortcut());
    // readFile gives an empty text for a file it cannot read, so without this check a missing
    // shortcut could equal a missing copy.
    ASSERT_FALSE(shortcut.empty());
    EXPECT_EQ(test::readFile(shellFile(kPlaces[0])), shortcut);
    EXPECT_EQ(test::readFile(shellFile(kPlaces[3])), shortcut);
    EXPECT_FALSE(fs::exists(shellFile(kPlaces[1])));
    EXPECT_FALSE(fs::exists(shellFile(kPlaces[2])));
    EXPECT_EQ(messages(), std::vector<std::string>{text::kReplaced});
}

TEST_F(Startjob, WithoutTheToolAnOlderJobFileIsUsedAndWithoutOneNothingIsMade) {
    // Without CPAU.exe an existing job file is enough to go on: the run reports the tool and still
    // makes the shortcut. Without a job file too, three messages follow each other and no shortcut
    // appears.
    struct Case {
        bool olderJob;
        std::vector<std::string> messages;
        bool shortcut;
    } cases[] = {
        {true, {text::kNoTool, text::kReplaced}, true},
        {false, {text::kNoTool, text::kNoJob, text::kNoShortcut}, false},
    };
    for (const Case& c : cases) {
        // Both rounds use the same folders, and the job file and shortcut of the first would
        // otherwise be found by the second. remove() accepts a file that is not there.
        fs::remove(job());
        fs::remove(toolFolder() + kShortcutName);
        platform.ui.boxes.clear();
        if (c.olderJob) tool.write("QMV.job", "[job]\n");
        TForm1& f = open(false);
        f.Script_cmdClick();
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(fs::exists(f.newShortcut()), c.shortcut);
        EXPECT_EQ(f.failed(), !c.shortcut);
        EXPECT_TRUE(shell.cpau().commandLines().empty());
    }
}

TEST_F(Startjob, AJobFileNotMadeInTimeStopsEverything) {
    TForm1& f = open();
    // The folder does not exist, so the command is issued once but its job file never appears. The
    // form must then stop before it makes a shortcut.
    f.JOBPath_txt->setText(toolFolder() + "missing-folder/QMV.job");
    f.Script_cmdClick();
    EXPECT_EQ(shell.cpau().commandLines().size(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{text::kJobFailed});
    EXPECT_FALSE(fs::exists(f.newShortcut()));
    EXPECT_TRUE(f.failed());
}

TEST_F(Startjob, DialogsTakeOnlyFilesWithTheirExtension) {
    TForm1& f = open();
    // The extension is compared without regard to case and only at the end of the file name:
    // ".exe" in a folder's name does not count. A save name without extension gets ".job", while
    // "night.txt" is refused and does not become "night.txt.job".
    struct Case {
        bool saveDialog;
        const char* chosen;
        std::string expected;  // empty: the field keeps its value
    } cases[] = {
        {false, "/opt/qmv/QMV ORVESTA.exe", "/opt/qmv/QMV ORVESTA.exe"},
        {false, "/opt/qmv/QMV.EXE", "/opt/qmv/QMV.EXE"},
        {false, "/opt/qmv/readme.txt", ""},
        {false, "/opt/qmv.exe/file", ""},
        {true, "/srv/jobs/night.JOB", "/srv/jobs/night.JOB"},
        {true, "/srv/jobs/night", "/srv/jobs/night.job"},  // default extension
        {true, "/srv/jobs/night.txt", ""},
    };
    for (const Case& c : cases) {
        platform::Edit* field = c.saveDialog ? f.JOBPath_txt : f.QMVPath_txt;
        // The field keeps its value from round to round: when readme.txt is refused, it must still
        // hold /opt/qmv/QMV.EXE from the round before.
        const std::string before = field->text();
        // Holds c by reference, so the answer is good only within this round; the next round
        // replaces it and the last is cleared after the loop.
        platform.ui.fileAnswer = [&](const platform::FileDialogRequest&) {
            return std::optional<std::string>(c.chosen);
        };
        c.saveDialog ? f.ScriptPath_cmd->click() : f.Path_cmd->click();
        EXPECT_EQ(field->text(), c.expected.empty() ? before : c.expected) << c.chosen;
    }
    const auto& asked = platform.ui.fileDialogs;
    EXPECT_EQ(asked.front().filter, "QMV Exe|*.exe");
    EXPECT_EQ(asked.back().filter, "JOB File|*.job");
    EXPECT_EQ(asked.back().initialDir, toolFolder());
    // Cancelled: unchanged.
    platform.ui.fileAnswer = nullptr;
    const std::string kept = f.QMVPath_txt->text();
    f.Path_cmdClick();
    EXPECT_EQ(f.QMVPath_txt->text(), kept);
}

TEST_F(Startjob, ThePasswordStaysOutOfOurFilesAndOutput) {
    const std::string password = "Tr0ub4dor pass";
    state.write("shell/" + std::string(kPlaces[2]), "old");
    TForm1& f = open();
    f.User_txt->setText("admin");
    f.Password_txt->setText(password);
    f.Script_cmdClick();
    // Without a job file the search would pass having missed the one file made from the password.
    ASSERT_TRUE(fs::exists(job()));
    for (const fs::path& folder : {tool.path(), state.path()}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            // Searches for the part before the blank, so that a password cut at the blank is found
            // as well.
            EXPECT_EQ(test::readFile(entry.path()).find("Tr0ub4dor"), std::string::npos)
                << entry.path();
        }
    }
    EXPECT_EQ(platform.output.str().find("Tr0ub4dor"), std::string::npos);
}

// The shortcut read back by an independent reader of the link format.
TEST_F(Startjob, TheShortcutReadsBackWithTargetArgumentsAndHiddenWindow) {
    TForm1& f = open();
    f.User_txt->setText("admin");
    f.Password_txt->setText("pw");
    f.Script_cmdClick();
    int status = 0;
    // Needs the lnkinfo program in the search path. The quotes keep the blank in the shortcut's
    // name together, and errors go into the report, which is printed when a check fails.
    const std::string report = commandOutput("lnkinfo '" + f.newShortcut() + "' 2>&1", status);
    ASSERT_EQ(status, 0) << report;
    const std::string target = toolFolder() + "CPAU.exe";
    EXPECT_NE(report.find("Local path\t\t\t: " + target + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Description\t\t\t: " + target + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Command line arguments\t\t:  -dec -file \"" + job() + "\" -lwp\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Show Window value\t\t: 0x00000000"), std::string::npos) << report;
    // Leaves out the first letter, so that both "Working" and "working" would be caught.
    EXPECT_EQ(report.find("orking directory"), std::string::npos) << report;
}

// The program without windows: the account from standard input, the tool
// folder from its own file, the shell folders from the machine's state.
TEST(StartjobProgram, WithoutWindowsTakesTheAccountFromStandardInput) {
    test::TempFolder tool;
    test::TempFolder state;
    // The program looks for CPAU.exe and writes its job file and shortcut beside itself, so it
    // runs from a copy and leaves the build folder as it was.
    for (const char* file : {"Startjob", "CPAU.exe"})
        fs::copy_file(fs::path(QMV_BIN_DIR) / file, tool / file);
    state.write("shell/Desktop/QMV ORVESTA.lnk", "old");
    // The first line is the account and the second the password. The variables stand after the
    // pipe and so apply to the program, not to printf.
    const std::string command =
        "printf 'night admin\\nsecret words\\n' | QMV_UI=headless "
        "QMV_CLOCK=virtual QMV_MACHINE_STATE='" +
        state.path().string() + "' '" + (tool / "Startjob").string() + "' 2>&1";
    int status = 0;
    const std::string output = commandOutput(command, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "[message box] Startjob: Replace sohrtcut file success.\n");
    EXPECT_NE(tool.read("QMV.job").find("user=night admin\n"), std::string::npos);
    EXPECT_EQ(state.read("shell/Desktop/QMV ORVESTA.lnk"), tool.read("QMV ORVESTA.lnk"));
    EXPECT_EQ(state.read("cpau/commands.log").find("secret"), std::string::npos);
}

// A run that stops at a failure ends with a failure, for the script that ran it.
TEST(StartjobProgram, WithoutWindowsAFailedRunEndsWithStatusOne) {
    struct Case {
        const char* what;
        bool withTool;
        const char* lastMessage;
    } cases[] = {{"job file not made", true, "Create script file fail!!"},
                 {"no shortcut", false, "Not found QMV ORVESTA shortcut file!!"}};
    for (const Case& c : cases) {
        test::TempFolder tool;
        test::TempFolder state;
        fs::copy_file(fs::path(QMV_BIN_DIR) / "Startjob", tool / "Startjob");
        if (c.withTool) fs::copy_file(fs::path(QMV_BIN_DIR) / "CPAU.exe", tool / "CPAU.exe");
        // A folder does not count as an older job file either, so the run without the tool ends
        // with the missing shortcut.
        fs::create_directory(tool / "QMV.job");  // no job file can be written there
        const std::string command =
            "printf 'admin\\npw\\n' | QMV_UI=headless QMV_CLOCK=virtual "
            "QMV_MACHINE_STATE='" +
            state.path().string() + "' '" + (tool / "Startjob").string() + "' 2>&1";
        int status = 0;
        const std::string output = commandOutput(command, status);
        // Both macros are needed: a program killed by a signal has no exit code, and it must not
        // pass as an orderly failure.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": " << output;
        EXPECT_NE(output.find(c.lastMessage), std::string::npos) << c.what << ": " << output;
    }
}

}  // namespace
}  // namespace qmv::startjob
