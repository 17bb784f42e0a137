// ModelSelect: the model list, the installation of the chosen settings file,
// the shipped board models, and the program run without windows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/ini/IniDocument.h"
#include "tests/program/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPlatform.h"
#include "tools/modelselect/ModelFiles.h"
#include "tools/modelselect/ModelSelectForm.h"

namespace qmv::modelselect {
namespace {

namespace fs = std::filesystem;

// An installation folder with a Model folder holding the given files, each
// containing its own name.
struct Installation {
    test::TempFolder folder;
    explicit Installation(const std::vector<std::string>& models) {
        fs::create_directory(folder / "Model");
        for (const auto& name : models)
            folder.write("Model/" + name, "[Model]\nName=" + name + "\n");
    }
    std::string base() const { return folder.path().string() + "/"; }
    std::string installed() const { return folder.read(kSettingsFileName); }
};

struct ModelSelectWindow : ::testing::Test {
    test::TestPlatform platform;
    platform::Form root{nullptr, "Application", "TApplication"};

    TForm1& open(const std::string& base) {
        auto& form = root.make<TForm1>(platform.app);
        platform.app.mainForm = &form;
        form.FormCreate({base});
        form.show();
        return form;
    }
};

TEST_F(ModelSelectWindow, ListsIniFilesOfAnyCaseButNotHiddenOrOtherFiles) {
    Installation setup(
        {"alpha.ini", "BETA.INI", "Gamma.Ini", ".hidden.ini", "notes.txt", "default", "ini"});
    TForm1& form = open(setup.base());
    // Sorted by name, letters of either case together; the first is selected.
    EXPECT_EQ(form.Model_cmb->items(), (std::vector<std::string>{"alpha", "BETA", "Gamma"}));
    EXPECT_EQ(form.Model_cmb->itemIndex(), 0);
    EXPECT_EQ(form.Model_cmb->text(), "alpha");
    EXPECT_EQ(form.caption(), "System Model Select");
    EXPECT_EQ(form.clientWidth(), 396);
    EXPECT_EQ(form.clientHeight(), 177);
    // No border icons: no close box, no minimise, no maximise.
    EXPECT_FALSE(form.borderIcons.systemMenu);
    EXPECT_FALSE(form.minimizeButton());
}

TEST_F(ModelSelectWindow, NextInstallsTheChosenModelForEveryUserAndEndsTheProgram) {
    Installation setup({"alpha.ini", "default"});
    TForm1& form = open(setup.base());
    EXPECT_FALSE(form.close());  // no close box: only Next ends it
    form.Next_cmd->click();
    EXPECT_TRUE(form.installed());
    EXPECT_EQ(setup.installed(), "[Model]\nName=alpha.ini\n");
    struct stat st {};
    ASSERT_EQ(::stat((setup.folder / kSettingsFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);  // read by every user's first start
    EXPECT_FALSE(form.visible());
    EXPECT_TRUE(platform.app.terminated());
    EXPECT_NE(platform.output.str().find("Installed: " + setup.base() + kSettingsFileName),
              std::string::npos);
}

TEST_F(ModelSelectWindow, AModelWhoseExtensionIsInCapitalsInstallsItsOwnFile) {
    Installation setup({"X.INI", "Y.Ini", "default"});
    struct Case {
        const char* chosen;
        const char* installed;
    } cases[] = {{"X", "X.INI"}, {"Y", "Y.Ini"}, {"x", "default"}, {"y", "default"}};
    for (const Case& c : cases) {
        TForm1& form = open(setup.base());
        form.Model_cmb->setTypedText(c.chosen);
        form.Next_cmdClick();
        EXPECT_TRUE(form.installed()) << c.chosen;
        EXPECT_EQ(setup.installed(), std::string("[Model]\nName=") + c.installed + "\n")
            << c.chosen;
    }
}

TEST_F(ModelSelectWindow, RunningTwiceReplacesTheInstalledFile) {
    Installation setup({"alpha.ini", "beta.ini"});
    setup.folder.write(kSettingsFileName, "[Monitor]\nDetect Time=1000\n");
    ::chmod((setup.folder / kSettingsFileName).c_str(), 0600);
    for (const char* model : {"alpha", "beta"}) {
        TForm1& form = open(setup.base());
        form.Model_cmb->setTypedText(model);
        form.Next_cmdClick();
        EXPECT_EQ(setup.installed(), std::string("[Model]\nName=") + model + ".ini\n");
    }
    struct stat st {};
    ASSERT_EQ(::stat((setup.folder / kSettingsFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(setup.folder.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Model", kSettingsFileName}));  // no temporary files
}

TEST_F(ModelSelectWindow, NamesWithoutAFileOfTheirOwnInstallTheDefaultFile) {
    // Names that would reach outside the model folder count as names without
    // a file, even where the file they name exists.
    Installation setup({"alpha.ini", "default", "default.ini", "sub/inner.ini"});
    setup.folder.write("secret.ini", "[Secret]\n");
    for (const char* typed : {"nothing-here", "../secret", "sub/inner", "sub\\inner", "..", ""}) {
        TForm1& form = open(setup.base());
        form.Model_cmb->setTypedText(typed);
        form.Next_cmdClick();
        EXPECT_EQ(setup.installed(), "[Model]\nName=default\n") << typed;
    }
}

TEST_F(ModelSelectWindow, AnEmptyModelFolderSelectsNothingAndInstallsTheDefaultFile) {
    Installation setup({"default"});
    TForm1& form = open(setup.base());
    EXPECT_TRUE(form.Model_cmb->items().empty());
    EXPECT_EQ(form.Model_cmb->itemIndex(), -1);
    EXPECT_EQ(form.Model_cmb->text(), "");
    form.Next_cmdClick();
    EXPECT_EQ(setup.installed(), "[Model]\nName=default\n");
}

TEST_F(ModelSelectWindow, AFailedCopyIsReportedAndLeavesTheTargetAsItWas) {
    struct Case {
        const char* what;
        bool withDefault;
        bool targetIsFolder;
    } cases[] = {{"no default file", false, false}, {"target not writable", true, true}};
    for (const Case& c : cases) {
        Installation setup(c.withDefault ? std::vector<std::string>{"default"}
                                         : std::vector<std::string>{});
        if (c.targetIsFolder) fs::create_directory(setup.folder / kSettingsFileName);
        platform.ui.boxes.clear();
        TForm1& form = open(setup.base());
        form.Next_cmdClick();
        EXPECT_FALSE(form.installed()) << c.what;
        ASSERT_EQ(platform.ui.boxes.size(), 1u) << c.what;
        EXPECT_NE(platform.ui.boxes[0].text.find(kSettingsFileName), std::string::npos);
        EXPECT_EQ(fs::is_directory(setup.folder / kSettingsFileName), c.targetIsFolder);
        EXPECT_EQ(fs::is_regular_file(setup.folder / kSettingsFileName), false) << c.what;
        EXPECT_TRUE(platform.app.terminated()) << c.what;  // the program still ends
    }
}

// The shipped models: one for every shipped machine with sensors of its own,
// each complete (every key the fallback file has) with windows that are open.
TEST(ShippedModels, EveryBoardHasACompleteModelWithOpenWindows) {
    const fs::path models = fs::path(QMV_SOURCE_DIR) / "models";
    const fs::path machines = fs::path(QMV_SOURCE_DIR) / "machines";
    for (const auto& entry : fs::directory_iterator(machines)) {
        const std::string name = entry.path().filename().string();
        const auto description = platform::IniDocument::load(entry.path() / "machine.conf");
        const bool ownSensors = description.hasSection("sensor-chip") ||
                                description.hasSection("driver-chip") ||
                                description.hasSection("isa-monitor");
        if (!ownSensors || name.starts_with("broken-")) continue;
        EXPECT_TRUE(fs::exists(models / (name + ".ini"))) << name;
    }
    const auto fallback = platform::IniDocument::load(models / kFallbackModel);
    const char* pairs[] = {"Local", "CPU", "SYS", "FAN1", "FAN2", "3.3V", "12V", "Vcore"};
    for (const auto& entry : fs::directory_iterator(models)) {
        const auto model = platform::IniDocument::load(entry.path());
        const std::string file = entry.path().filename().string();
        for (const auto& section : fallback.sections()) {
            for (const auto& key : fallback.keys(section))
                EXPECT_TRUE(model.get(section, key).has_value()) << file << " " << key;
        }
        for (const char* item : pairs) {
            const double max =
                std::stod(model.get("Alarm", std::string(item) + " Max").value_or("0"));
            const double min =
                std::stod(model.get("Alarm", std::string(item) + " Min").value_or("0"));
            EXPECT_GT(max, min) << file << " " << item;
            EXPECT_GT(max, 0) << file << " " << item;
        }
    }
}

TEST(ModelSelectProgram, WithoutWindowsPrintsTheListAndInstallsItemZero) {
    Installation setup({"only.ini", "default"});
    test::ProgramRun run(std::string(QMV_BIN_DIR) + "/ModelSelect",
                         {{"QMV_UI", "headless"}, {"QMV_CLOCK", "virtual"}}, {setup.base()});
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.output(), "Model: only\nChosen: " + setup.base() + "Model/only.ini\nInstalled: " +
                                setup.base() + kSettingsFileName + "\n");
    EXPECT_EQ(setup.installed(), "[Model]\nName=only.ini\n");

    Installation empty({});
    test::ProgramRun failing(std::string(QMV_BIN_DIR) + "/ModelSelect",
                             {{"QMV_UI", "headless"}, {"QMV_CLOCK", "virtual"}}, {empty.base()});
    EXPECT_EQ(failing.finish(), 1);
    EXPECT_NE(failing.output().find("[message box] ModelSelect: Could not install"),
              std::string::npos);
}

}  // namespace
}  // namespace qmv::modelselect
