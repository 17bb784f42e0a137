// A folder of this user's own outside any home: where state goes when the
// environment names no home at all.
#pragma once

#include <filesystem>
#include <string>

namespace qmv::platform {

// The folder name-<uid> in TMPDIR (else /tmp), made with mode 0700. An
// existing one is taken only when it is a real folder (no link) owned by the
// effective user; its group and other permissions are taken away. Empty when
// no such folder can be had (another user made it first).
std::filesystem::path privateTempFolder(const std::string& name);

}  // namespace qmv::platform
