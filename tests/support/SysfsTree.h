// A copy of one of the sysfs trees in tests/support/sysfs ("desktop",
// "laptop", "virtual-machine") in a temporary folder, named by
// QMV_SYSFS_ROOT while it lives, so a test can change, remove and add
// sensor files between samples.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TempFolder.h"

namespace qmv::test {

class SysfsTree {
  public:
    explicit SysfsTree(const std::string& name);
    ~SysfsTree();
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;

    // The shipped tree itself, for runs that only read it.
    static std::filesystem::path shipped(const std::string& name);

    const std::filesystem::path& root() const { return copy_.path(); }
    // Writes a file below the root ("class/hwmon/hwmon2/temp1_input"), making folders.
    void write(const std::string& file, const std::string& text) const { copy_.write(file, text); }
    void remove(const std::string& fileOrFolder) const;

  private:
    TempFolder copy_;
    std::optional<std::string> savedRoot_;
};

}  // namespace qmv::test
