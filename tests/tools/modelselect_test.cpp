// ModelSelect: the model list, the installation of the chosen settings file,
// the shipped board models, and the program run without windows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "machine/description/MachineDescription.h"
#include "machine/timeline/Timeline.h"
#include "platform/ini/IniDocument.h"
#include "tests/support/ProgramRun.h"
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
    // A test can tell from the installed text which file was copied: Name=alpha.ini came from
    // Model/alpha.ini, Name=default from Model/default.
    explicit Installation(const std::vector<std::string>& models) {
        fs::create_directory(folder / "Model");
        for (const auto& name : models)
            folder.write("Model/" + name, "[Model]\nName=" + name + "\n");
    }
    std::string base() const { return folder.path().string() + "/"; }
    std::string installed() const { return folder.read(kSettingsFileName); }
};

// One platform serves every form a test opens. open() puts a new form under the same root and
// makes it the main form, so recorded message boxes and output collect over the rounds of a loop.
// root is declared after platform and is therefore destroyed before it.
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
    // Three of the seven names pass: ".hidden.ini" starts with a dot, "notes.txt" has another
    // extension, and "default" and "ini" have none at all.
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
    // Names match with their case: "X" finds X.INI although the extension is in capitals, but "x"
    // has no file of its own and gets default. This needs a file system that tells upper from
    // lower case.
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
    // A settings file that only its owner may read is there from the start. The check for 0644
    // below therefore shows that installing sets the mode and does not keep that of the replaced
    // file.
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
    // The iterator does not descend, so Model counts as one entry; any other name would be a
    // leftover from the copying.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(setup.folder.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Model", kSettingsFileName}));  // no temporary files
}

TEST_F(ModelSelectWindow, NamesWithoutAFileOfTheirOwnInstallTheDefaultFile) {
    // Names that would reach outside the model folder count as names without
    // a file, even where the file they name exists.
    Installation setup({"alpha.ini", "default", "default.ini", "sub/inner.ini"});
    // Lies beside the Model folder, where Model/../secret.ini would find it; had it been
    // installed, the text would be [Secret].
    setup.folder.write("secret.ini", "[Secret]\n");
    // "sub/inner" does have its file, Model/sub/inner.ini, so the fallback here comes from the
    // separator in the name. The expected text also tells default from default.ini, whose content
    // would be Name=default.ini.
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
    // Two ways to fail: with no default file there is nothing to copy from, and a folder in the
    // target's place cannot be replaced by a file. The folder stops the copy even when the tests
    // run as root, whom read-only permissions would not stop.
    struct Case {
        const char* what;
        bool withDefault;
        bool targetIsFolder;
    } cases[] = {{"no default file", false, false}, {"target not writable", true, true}};
    for (const Case& c : cases) {
        Installation setup(c.withDefault ? std::vector<std::string>{"default"}
                                         : std::vector<std::string>{});
        if (c.targetIsFolder) fs::create_directory(setup.folder / kSettingsFileName);
        // The platform outlives the round, and the count of one below must cover this round's
        // message alone.
        platform.ui.boxes.clear();
        TForm1& form = open(setup.base());
        form.Next_cmdClick();
        EXPECT_FALSE(form.installed()) << c.what;
        ASSERT_EQ(platform.ui.boxes.size(), 1u) << c.what;
        EXPECT_NE(platform.ui.boxes[0].text.find(kSettingsFileName), std::string::npos);
        // In the first case nothing may appear under the settings name, not even a half-written
        // file; in the second the folder must still be there.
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
        // A machine with none of the three sections needs no model, and folders whose name starts
        // with "broken-" are passed over.
        if (!ownSensors || name.starts_with("broken-")) continue;
        EXPECT_TRUE(fs::exists(models / (name + ".ini"))) << name;
    }
    // The fallback's keys are the yardstick: a model must have each of them, whatever its value,
    // and may have more. The fallback lies in the same folder and so passes through the checks as
    // well.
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
            // A missing limit becomes "0", so that the test fails with the model's name where
            // value() would throw: without Max, max is 0 and the check for more than 0 fails.
            const double max =
                std::stod(model.get("Alarm", std::string(item) + " Max").value_or("0"));
            const double min =
                std::stod(model.get("Alarm", std::string(item) + " Min").value_or("0"));
            EXPECT_GT(max, min) << file << " " << item;
            EXPECT_GT(max, 0) << file << " " << item;
        }
    }
}

// A machine's reading as its description writes it, and the model's window for it.
struct DescribedReading {
    const char* section;
    const char* key;
    const char* item;  // "<item> Max" / "<item> Min" in [Alarm]
};
// An item can appear under several sections because the keys differ between them:
// "sys-temperature" and "sys" both go with the SYS window. A key that a machine does not have is
// skipped.
const DescribedReading kDescribedReadings[] = {
    {"sensor-chip", "cpu-temperature", "CPU"},
    {"sensor-chip", "sys-temperature", "SYS"},
    {"sensor-chip", "fan1", "FAN1"},
    {"sensor-chip", "fan2", "FAN2"},
    {"sensor-chip", "volt-3.3", "3.3V"},
    {"sensor-chip", "volt-12", "12V"},
    {"sensor-chip", "vcore", "Vcore"},
    {"driver-chip", "local", "Local"},
    {"driver-chip", "cpu", "CPU"},
    {"driver-chip", "sys", "SYS"},
    {"driver-chip", "fan1", "FAN1"},
    {"driver-chip", "fan2", "FAN2"},
    {"driver-chip", "volt-3.3", "3.3V"},
    {"driver-chip", "volt-12", "12V"},
    {"driver-chip", "vcore", "Vcore"},
    {"isa-monitor", "sys-temperature", "SYS"},
    {"isa-monitor", "vcore", "Vcore"},
    {"isa-monitor", "volt-12", "12V"},
    {"isa-monitor", "volt-3.3", "3.3V"},
    {"cpu-temperature-word", "celsius", "CPU"},
};

// The timeline as it runs when nothing is wrong: without its spikes.
std::string calmTimeline(const std::string& text) {
    // Cuts the text at each plus sign and joins the kept terms with it again, so "a+spikes b+c"
    // gives "a+c". A text made only of spikes gives an empty string.
    std::string calm;
    std::istringstream terms(text);
    for (std::string term; std::getline(terms, term, '+');) {
        if (term.find("spikes") != std::string::npos) continue;
        calm += (calm.empty() ? "" : "+") + term;
    }
    return calm;
}

// A model whose window shuts out its own board's calm readings raises alarms
// on a healthy board from the first hour.
TEST(ShippedModels, CalmReadingsOfTheirOwnMachineLieInsideTheWindows) {
    const fs::path models = fs::path(QMV_SOURCE_DIR) / "models";
    const fs::path machines = fs::path(QMV_SOURCE_DIR) / "machines";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(models)) {
        // A model belongs to the machine folder named like its file without the extension; models
        // without such a folder are passed over.
        const fs::path machineFile = machines / entry.path().stem() / "machine.conf";
        if (!fs::exists(machineFile)) continue;
        const auto model = platform::IniDocument::load(entry.path());
        const auto machine = machine::MachineDescription::load(machineFile.string());
        for (const DescribedReading& reading : kDescribedReadings) {
            for (const auto* section : machine.all(reading.section)) {
                const auto* described = section->find(reading.key);
                if (described == nullptr) continue;
                SCOPED_TRACE(entry.path().filename().string() + " " + reading.key);
                std::string error;
                const auto timeline =
                    machine::Timeline::parse(calmTimeline(described->value), error);
                // Ends the test on a failed parse, since the lines below use the timeline's value.
                ASSERT_TRUE(timeline.has_value()) << error;
                if (timeline->live()) continue;  // this computer's own readings
                const std::string item = reading.item;
                // A missing limit becomes NaN, and comparing with NaN is false, so both checks
                // below fail. A "0" could pass as a lower limit unnoticed.
                const double max = std::stod(model.get("Alarm", item + " Max").value_or("nan"));
                const double min = std::stod(model.get("Alarm", item + " Min").value_or("nan"));
                double lowest = timeline->at(0);
                double highest = lowest;
                // at() takes milliseconds, so this samples one hour once a second, from at(0)
                // above to at(3600000).
                for (int64_t second = 1; second <= 3600; ++second) {
                    const double value = timeline->at(second * 1000);
                    lowest = std::min(lowest, value);
                    highest = std::max(highest, value);
                }
                EXPECT_GE(lowest, min);
                EXPECT_LE(highest, max);
                ++checked;
            }
        }
    }
    // Skipped models, keys and live timelines do not count, so the test cannot pass by having
    // compared next to nothing.
    EXPECT_GT(checked, 50);
}

TEST(ModelSelectProgram, WithoutWindowsPrintsTheListAndInstallsItemZero) {
    Installation setup({"only.ini", "default"});
    test::ProgramRun run(std::string(QMV_BIN_DIR) + "/ModelSelect",
                         {{"QMV_UI", "headless"}, {"QMV_CLOCK", "virtual"}}, {setup.base()});
    EXPECT_EQ(run.finish(), 0);
    // The whole output is compared, so one line more or less fails. Nobody chooses here: the first
    // item stands, and only.ini is what item zero names.
    EXPECT_EQ(run.output(), "Model: only\nChosen: " + setup.base() + "Model/only.ini\nInstalled: " +
                                setup.base() + kSettingsFileName + "\n");
    EXPECT_EQ(setup.installed(), "[Model]\nName=only.ini\n");

    // The Model folder exists but holds no default file either, so there is nothing to install:
    // the program must report it and end with 1.
    Installation empty({});
    test::ProgramRun failing(std::string(QMV_BIN_DIR) + "/ModelSelect",
                             {{"QMV_UI", "headless"}, {"QMV_CLOCK", "virtual"}}, {empty.base()});
    EXPECT_EQ(failing.finish(), 1);
    EXPECT_NE(failing.output().find("[message box] ModelSelect: Could not install"),
              std::string::npos);
}

}  // namespace
}  // namespace qmv::modelselect
