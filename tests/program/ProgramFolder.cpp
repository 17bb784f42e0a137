/*
 * Builds the folder, the settings text and the environment for a program run in a test. The three
 * functions share no state; programEnvironment just names paths under its folder and creates none
 * of them.
 */
#include "tests/program/ProgramFolder.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace qmv::test {

namespace fs = std::filesystem;

void copyProgramFolder(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(QMV_BIN_DIR)) {
        // This skips logs at the top level only; subfolders are copied whole.
        if (entry.path().extension() == ".csv") continue;
        // An existing file of the same name makes the copy throw, so the target should be fresh.
        fs::copy(entry.path(), folder / entry.path().filename(), fs::copy_options::recursive);
    }
}

std::string shippedSettingsWith(
    const std::vector<std::pair<std::string, std::string>>& replacements) {
    std::string ini = readFile(fs::path(QMV_SOURCE_DIR) / "machines/default/QMV ORVESTA.ini");
    for (const auto& [from, to] : replacements) {
        // Only the first occurrence is replaced, and each search sees the edits made before it. A
        // missing text is recorded as a failure without stopping, so one run reports them all.
        const size_t at = ini.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the shipped settings have no \"" << from << "\"";
            continue;
        }
        ini.replace(at, from.size(), to);
    }
    return ini;
}

std::map<std::string, std::string> programEnvironment(
    const fs::path& folder, const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> vars{{"QMV_UI", "headless"},
                                            {"QMV_CLOCK", "virtual"},
                                            {"APPDATA", (folder / "appdata").string()},
                                            {"XDG_RUNTIME_DIR", (folder / "run").string()},
                                            {"QMV_MACHINE_STATE", (folder / "state").string()},
                                            {"QMV_DISKS", (folder / "disks").string()},
                                            {"QMV_MACHINE", kDefaultMachine},
                                            {"QMV_SYSFS_ROOT", (folder / "no-sysfs").string()}};
    // Assigning by key overwrites a default, so a QMV_MACHINE of /dev/zero in extra replaces
    // kDefaultMachine.
    for (const auto& [name, value] : extra) vars[name] = value;
    return vars;
}

}  // namespace qmv::test
