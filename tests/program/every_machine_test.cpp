// Every shipped machine, started headless on the virtual clock for one
// minute, ends as its description says. A machine declares its ending in a
// comment line of its machine.conf:
//   # ending: monitoring   -- the monitor cycles for the whole minute and closes
//   # ending: message N    -- start-up shows message N and the program ends
// so a new machine folder is covered as soon as it declares its ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SysfsTree.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEndingMark = "# ending:";
constexpr const char* kSecondStart = "already in this or other user process";
constexpr int kMinute = 60000;
constexpr size_t kCyclesPerMinute = kMinute / 1500;  // the shipped Detect Time
// The single-instance lock is machine-wide: a run of another checkout may
// hold it for a moment.
constexpr int kStartAttempts = 20;

struct Ending {
    bool monitoring = false;
    int message = 0;
};

std::vector<std::string> machineFolders() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(QMV_SOURCE_DIR) / "machines")) {
        if (fs::exists(entry.path() / "machine.conf")) names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The declared ending, or nothing when the description declares none or
// one that is not understood.
std::optional<Ending> declaredEnding(const fs::path& description) {
    std::ifstream in(description);
    std::optional<Ending> found;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kEndingMark, 0) != 0) continue;
        if (found) return std::nullopt;  // declared twice
        std::istringstream words(line.substr(std::string(kEndingMark).size()));
        std::string kind;
        words >> kind;
        Ending e;
        if (kind == "monitoring") {
            e.monitoring = true;
        } else if (kind != "message" || !(words >> e.message) || e.message <= 0) {
            return std::nullopt;
        }
        found = e;
    }
    return found;
}

// Message N of the delivered English language file, without its font size.
std::string englishMessage(int number) {
    std::ifstream in(fs::path(QMV_SOURCE_DIR) / "lang" / "English.ini");
    bool inMessages = false;
    const std::string key = std::to_string(number) + "=";
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') inMessages = line == "[Message]";
        if (inMessages && line.rfind(key, 0) == 0) {
            const std::string value = line.substr(key.size());
            return value.substr(0, value.find('@'));
        }
    }
    return {};
}

// Whether a message box with this text was shown (whatever its title).
bool showsBox(const std::string& out, const std::string& text) {
    std::istringstream lines(out);
    const std::string tail = ": " + text;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[message box] ", 0) == 0 && line.size() >= tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
            return true;
        }
    }
    return false;
}

size_t cycleLines(const std::string& out) {
    size_t count = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 13 && line[2] == ':' && line[5] == ':' &&
            line.compare(8, 5, " CPU ") == 0) {
            ++count;
        }
    }
    return count;
}

class EveryMachine : public ::testing::TestWithParam<std::string> {
  protected:
    // One copy of the program folder for all machines, so the data logs
    // land in a temporary folder and not in the build.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        copyProgramFolder(*folder_ / "program");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Runs the program on the machine for a virtual minute, each machine
    // with fresh settings, state, disks and log folder.
    std::unique_ptr<ProgramRun> runFor(const std::string& machine) {
        const fs::path own = *folder_ / machine;
        const auto env = programEnvironment(
            own, {{"QMV_STOP_AFTER", std::to_string(kMinute)},
                  {"QMV_MACHINE", (fs::path(QMV_SOURCE_DIR) / "machines" / machine).string()},
                  // A computer without sensors, so machines/host ends alike everywhere.
                  {"QMV_SYSFS_ROOT", SysfsTree::shipped("virtual-machine").string()}});
        std::unique_ptr<ProgramRun> run;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            fs::remove_all(own);
            run =
                std::make_unique<ProgramRun>((*folder_ / "program" / "QMV ORVESTA").string(), env);
            run->finish();
            if (run->output().find(kSecondStart) == std::string::npos) break;
        }
        return run;
    }

    static TempFolder* folder_;
};

TempFolder* EveryMachine::folder_ = nullptr;

TEST_P(EveryMachine, EndsAsItsDescriptionDeclares) {
    const std::string& machine = GetParam();
    const auto ending =
        declaredEnding(fs::path(QMV_SOURCE_DIR) / "machines" / machine / "machine.conf");
    ASSERT_TRUE(ending) << "machines/" << machine
                        << "/machine.conf declares no ending: add one line '# ending: "
                           "monitoring' or '# ending: message N'";

    const auto run = runFor(machine);
    const std::string& out = run->output();
    // A start that ends with a message cannot monitor: it fails.
    EXPECT_EQ(run->finish(), ending->monitoring ? 0 : 4) << out.substr(0, 2000);
    if (ending->monitoring) {
        EXPECT_EQ(cycleLines(out), kCyclesPerMinute) << out.substr(0, 2000);
        EXPECT_NE(out.find("[tray] removed"), std::string::npos) << "no clean close";
    } else {
        const std::string text = englishMessage(ending->message);
        ASSERT_FALSE(text.empty()) << "English.ini has no message " << ending->message;
        EXPECT_TRUE(showsBox(out, text)) << "message " << ending->message << " not shown\n"
                                         << out.substr(0, 2000);
        EXPECT_EQ(cycleLines(out), 0u) << out.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, EveryMachine, ::testing::ValuesIn(machineFolders()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace qmv::test
