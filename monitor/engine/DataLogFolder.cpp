#include "monitor/engine/DataLogFolder.h"

#include <sys/stat.h>

#include "platform/files/FolderAccess.h"

namespace qmv::monitor {

namespace {

// Missing folders of the state path are made private to the user, as the
// base-directory rules ask; folders already there keep their mode.
bool makePrivateFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makePrivateFolders(folder.parent_path())) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || std::filesystem::is_directory(folder, ec);
}

}  // namespace

std::filesystem::path dataLogFolder(const platform::Host& host) {
    const std::filesystem::path program = host.programFolder();
    if (platform::isWritableFolder(program)) return program;
    const std::filesystem::path home = host.stateHome();
    if (home.empty()) return {};
    const std::filesystem::path folder = home / kDataLogStateFolder;
    if (!makePrivateFolders(folder) || !platform::isWritableFolder(folder)) return {};
    return folder;
}

}  // namespace qmv::monitor
