// What program tests set up alike: the built program with the files beside
// it in a folder of the test (so its data log lands there and not in the
// build), the shipped settings with some texts replaced, and the environment
// that keeps a run's files in the test's folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qmv::test {

// Copies the build's program folder, without its data logs, into folder.
void copyProgramFolder(const std::filesystem::path& folder);

// The shipped default settings with each text replaced by its new one; a text
// that is not there fails the test.
std::string shippedSettingsWith(
    const std::vector<std::pair<std::string, std::string>>& replacements);

// The simulated default board, named: a run that leaves QMV_MACHINE unset
// watches the computer the test runs on when its kernel offers readings.
inline const std::string kDefaultMachine = std::string(QMV_SOURCE_DIR) + "/machines/default";

// A run headless on the virtual clock on the default machine, whose settings
// (APPDATA), runtime folder, simulated machine state and disks all lie in
// folder and whose sysfs root is an empty folder; extra adds to or replaces
// these variables (an empty QMV_MACHINE counts as unset).
std::map<std::string, std::string> programEnvironment(
    const std::filesystem::path& folder, const std::map<std::string, std::string>& extra = {});

}  // namespace qmv::test
