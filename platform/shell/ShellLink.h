// Shell link files (".lnk"): the shell's shortcut format, written by our own
// writer. A link carries its target as a local path in the link information
// block (no item-ID list), and the description, working folder and arguments
// as Unicode strings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/shell/Shell.h"

namespace qmv::platform {

struct ShellLink {
    std::string path;  // the target, UTF-8
    std::string description;
    std::string arguments;
    std::string workingDirectory;  // empty: none
    int showCommand = sw::ShowNormal;
};

// The bytes of the link file; nothing when one of its texts is not UTF-8 (the
// link would name another file) or too long for its count.
std::optional<std::string> shellLinkBytes(const ShellLink& link);

// Writes the link file atomically, readable by every user (a shortcut holds
// nothing secret). Returns 0 or the errno value of the failure (EILSEQ when
// shellLinkBytes has none).
int saveShellLink(const ShellLink& link, const std::filesystem::path& file);

}  // namespace qmv::platform
