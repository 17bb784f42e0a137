// The window system as the programs load it: a headless run maps no window
// library (nor the mail library before a mail goes out, nor a bus library),
// every program finds the window module
// beside its real file (also when started through a link elsewhere, as from /usr/bin), and a
// program without the module runs without windows after saying why.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

const std::string kBin = std::string(QMV_BIN_DIR) + "/";
const std::string kProgram = kBin + "QMV ORVESTA";
// A display name no X server answers to: the module loads, the display fails.
const std::string kNoDisplay = ":qmv-no-display";
const std::string kNoWindows = "; running without windows";

class WindowSystemProgramTest : public ::testing::Test {
  protected:
    // Each run names its window system.
    std::map<std::string, std::string> env(std::map<std::string, std::string> extra) {
        extra.emplace("QMV_STOP_AFTER", "3000");
        return programEnvironment(folder.path(), extra);
    }
    TempFolder folder;
};

TEST_F(WindowSystemProgramTest, HeadlessRunMapsNoWindowMailOrBusLibrary) {
    // The dynamic loader names every library it maps.
    ProgramRun run(kProgram, env({{"QMV_UI", "headless"}, {"LD_DEBUG", "files"}}));
    EXPECT_EQ(run.finish(), 0);
    const std::string& out = run.output();
    ASSERT_NE(out.find("file=libc.so.6"), std::string::npos) << out.substr(0, 2000);
    for (const char* library : {"qmv-ui-fltk", "libfltk", "libX11", "libXft", "libfontconfig",
                                "libcurl", "libssl", "libsystemd"}) {
        EXPECT_EQ(out.find(library), std::string::npos) << library;
    }
    EXPECT_NE(out.find("[tray] removed"), std::string::npos);
}

TEST_F(WindowSystemProgramTest, EveryProgramFindsTheModuleThroughALink) {
    std::filesystem::create_directories(folder / "links");
    for (const char* program : {"QMV ORVESTA", "RaidInfo", "ModelSelect", "Startjob"}) {
        SCOPED_TRACE(program);
        const auto link = folder / "links" / program;
        std::filesystem::create_symlink(kBin + program, link);
        // The module loads (its symbols resolve in this program); only the
        // display is missing.
        ProgramRun run(link.string(), env({{"QMV_UI", "fltk"}, {"DISPLAY", kNoDisplay}}));
        ASSERT_TRUE(run.waitFor(kNoWindows)) << run.output();
        EXPECT_NE(
            run.output().find(std::string(program) + ": FLTK backend: cannot open the X display"),
            std::string::npos)
            << run.output();
    }
}

TEST_F(WindowSystemProgramTest, MissingModuleFallsBackToHeadlessWithANote) {
    // The program in a folder of its own, without the module beside it.
    const auto bin = folder / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(kProgram, bin / "QMV ORVESTA");
    std::filesystem::copy_file(kBin + "inpout32.dll", bin / "inpout32.dll");
    folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                 "[Monitor]\nTemperature Monitor Enable=1\n");
    ProgramRun run((bin / "QMV ORVESTA").string(),
                   env({{"QMV_UI", "fltk"}, {"DISPLAY", kNoDisplay}}));
    EXPECT_EQ(run.finish(), 0);
    const std::string& out = run.output();
    EXPECT_NE(out.find("QMV ORVESTA: cannot load the window system: " +
                       (bin / "qmv-ui-fltk.so").string() +
                       ": cannot open shared object file: No such file or directory" + kNoWindows),
              std::string::npos)
        << out;
    // The run goes on as a headless one.
    EXPECT_NE(out.find(" CPU "), std::string::npos) << out;
    EXPECT_NE(out.find("[tray] removed"), std::string::npos) << out;
}

}  // namespace
}  // namespace qmv::test
