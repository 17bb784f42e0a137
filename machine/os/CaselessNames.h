// Names on the simulated system (files, registry keys, query words) compare
// without regard to case, as the system's own names do; the folders behind
// its files live on a Linux file system that tells case apart.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qmv::machine {

std::string lowerCase(std::string text);

enum class EntryKind { File, Folder };

// The entry of folder of that kind whose name equals name without regard to
// case; nothing when there is none.
std::optional<std::filesystem::path> entryNamed(const std::filesystem::path& folder,
                                                const std::string& name, EntryKind kind);

}  // namespace qmv::machine
