/*
 * Copies a shipped sysfs tree into a temporary folder and points an environment variable at the
 * copy while the object lives, then puts back the earlier value or unsets the variable.
 */
#include "tests/support/SysfsTree.h"

#include <cstdlib>

namespace qmv::test {

namespace fs = std::filesystem;

namespace {
constexpr const char kRootVariable[] = "QMV_SYSFS_ROOT";
}

fs::path SysfsTree::shipped(const std::string& name) {
    return fs::path(QMV_SOURCE_DIR) / "tests" / "support" / "sysfs" / name;
}

SysfsTree::SysfsTree(const std::string& name) {
    fs::copy(shipped(name), copy_.path(), fs::copy_options::recursive);
    // Kept as a string, because setenv may invalidate what getenv returned.
    if (const char* old = std::getenv(kRootVariable)) savedRoot_ = old;
    ::setenv(kRootVariable, copy_.path().c_str(), 1);
}

SysfsTree::~SysfsTree() {
    if (savedRoot_) {
        ::setenv(kRootVariable, savedRoot_->c_str(), 1);
    } else {
        ::unsetenv(kRootVariable);
    }
}

void SysfsTree::remove(const std::string& fileOrFolder) const {
    fs::remove_all(copy_.path() / fileOrFolder);
}

}  // namespace qmv::test
