// What program tests set up alike: the built program with the files beside
// it in a folder of the test (so its data log lands there and not in the
// build), and the shipped settings with some texts replaced.
#pragma once

#include <filesystem>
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

std::string readAll(const std::filesystem::path& file);

}  // namespace qmv::test
