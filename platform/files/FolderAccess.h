// Whether the program may create files in a folder.
#pragma once

#include <filesystem>

namespace qmv::platform {

// True for an existing folder this process may create files in. A folder
// without any write permission bit counts as read-only for root too, as a
// read-only file does for writeFileAtomically, so an installed program
// folder behaves alike for every user.
bool isWritableFolder(const std::filesystem::path& folder);

}  // namespace qmv::platform
