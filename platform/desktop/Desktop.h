// The desktop's own programs: showing a folder in the user's file manager.
#pragma once

#include <filesystem>

namespace qmv::platform {

// Opens folder in the desktop's file manager through the freedesktop opener
// "xdg-open", started directly (never through a shell) in a session of its
// own; the call does not wait for the file manager. Returns false when the
// opener could not be started (not installed, not executable).
bool openFolder(const std::filesystem::path& folder);

}  // namespace qmv::platform
