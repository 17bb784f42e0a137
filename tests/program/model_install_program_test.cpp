// ModelSelect installs a board model into an installation folder, and the
// monitor started from that folder monitors with the model's limits.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = QMV_BIN_DIR;
const fs::path kModels = fs::path(QMV_SOURCE_DIR) / "models";
const std::string kCpuAlarm = "CPU temperature too high";

// Places a program in the installation folder: a hard link where the folder
// shares the build's file system, a copy where it does not (a temporary
// folder on a file system of its own). Either way the program finds the
// files beside it here.
void placeProgram(const fs::path& from, const fs::path& to) {
    std::error_code linkFailed;
    fs::create_hard_link(from, to, linkFailed);
    if (linkFailed) fs::copy_file(from, to);
}

// An installation folder: the programs, the language files and a Model folder.
// The package's program folder (ROOT/opt/qmv-orvesta) keeps the default
// settings in ROOT/etc/qmv-orvesta, any other folder beside the programs.
struct Installation {
    TempFolder folder;
    fs::path inst;
    fs::path defaultSettings;
    explicit Installation(bool packageLayout)
        : inst(folder / (packageLayout ? "root/opt/qmv-orvesta" : "inst")),
          defaultSettings(packageLayout ? folder / "root/etc/qmv-orvesta/defaults.ini"
                                        : inst / "QMV ORVESTA.ini") {
        fs::create_directories(defaultSettings.parent_path());
        fs::create_directories(inst / "Model");
        for (const char* file : {"QMV ORVESTA", "inpout32.dll", "ModelSelect"})
            placeProgram(kBin / file, inst / file);
        fs::copy(kBin / "Lang", inst / "Lang", fs::copy_options::recursive);
    }
    std::map<std::string, std::string> env(const std::string& user) const {
        return programEnvironment(folder.path(), {{"APPDATA", (folder / user).string()}});
    }
    // Runs the monitor for a first-time user on the default machine for
    // 400 s of program time; returns what it printed.
    std::string monitor(const std::string& user) const {
        auto vars = env(user);
        vars["QMV_STOP_AFTER"] = "400000";
        ProgramRun run((inst / "QMV ORVESTA").string(), vars);
        EXPECT_EQ(run.finish(), 0) << run.output();
        return run.output();
    }
};

TEST(ModelInstall, TheMonitorStartedFromTheFolderUsesTheInstalledModelsLimits) {
    for (const bool packageLayout : {false, true}) {
        SCOPED_TRACE(packageLayout ? "package layout" : "a folder of its own");
        Installation setup(packageLayout);
        fs::copy_file(kModels / "default", setup.inst / "Model" / "default");
        // The default machine's CPU passes 60 °C every two minutes: the default
        // board's model (CPU Max 60) alarms, a bus-driver board's (70) does not.
        // With one model in the folder, item 0 is that model.
        const struct {
            const char* model;
            bool alarms;
        } cases[] = {{"driver-ati.ini", false}, {"default.ini", true}};
        int user = 0;
        for (const auto& c : cases) {
            for (const auto& entry : fs::directory_iterator(setup.inst / "Model"))
                if (entry.path().extension() == ".ini") fs::remove(entry.path());
            fs::copy_file(kModels / c.model, setup.inst / "Model" / c.model);
            ProgramRun select((setup.inst / "ModelSelect").string(), setup.env("installer"),
                              {setup.inst.string() + "/"});
            ASSERT_EQ(select.finish(), 0) << select.output();
            EXPECT_EQ(readFile(setup.defaultSettings), readFile(kModels / c.model));
            if (packageLayout) {
                EXPECT_FALSE(fs::exists(setup.inst / "QMV ORVESTA.ini"));
            }
            const std::string out = setup.monitor("user" + std::to_string(user++));
            EXPECT_NE(out.find(" CPU "), std::string::npos) << c.model << out;  // it monitors
            EXPECT_EQ(out.find(kCpuAlarm) != std::string::npos, c.alarms) << c.model << out;
        }
    }
}

}  // namespace
}  // namespace qmv::test
