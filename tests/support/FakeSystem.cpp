/*
 * Gives a test its simulated host, whose program path and APPDATA lie under one temporary root,
 * and puts the delivered language files where a test wants them.
 */
#include "tests/support/FakeSystem.h"

namespace qmv::test {

FakeHost::FakeHost(const TempFolder& root) : program(root / "program" / "QMV ORVESTA") {
    env["APPDATA"] = (root / "appdata").string();
    std::filesystem::create_directories(program.parent_path());
}

std::optional<std::string> FakeHost::environment(const std::string& name) const {
    auto it = env.find(name);
    // A name missing from the map counts as unset, even when the test process itself has it.
    if (it == env.end()) return std::nullopt;
    return it->second;
}

void installLanguageFiles(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "Lang");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QMV_SOURCE_DIR) / "lang")) {
        std::filesystem::copy_file(entry.path(), folder / "Lang" / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace qmv::test
