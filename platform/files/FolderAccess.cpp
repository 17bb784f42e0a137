#include "platform/files/FolderAccess.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qmv::platform {

bool isWritableFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // access() also answers for a read-only mount and for the folder's owner and group.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace qmv::platform
