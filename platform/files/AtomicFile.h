// Whole-file reads and atomic replacement of a file: a reader (or a crash)
// sees the old content or the new, never a half-written file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qmv::platform {

// No file the program reads whole (settings, languages, machine descriptions,
// models, shortcuts) comes near this size; a larger one is a mistake.
inline constexpr std::size_t kMaxReadFileBytes = 64u << 20;

// The bytes of the regular file at path; nothing with error set to the reason
// (an errno value) when it cannot be read, is not a regular file (EINVAL,
// EISDIR) or holds more than maxBytes (EFBIG). A FIFO or device is refused
// without waiting or reading from it.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, int& error,
                                         std::size_t maxBytes = kMaxReadFileBytes);

// The reason for a failure of readWholeFile or writeFileAtomically, in words:
// their own meanings of EINVAL (not a regular file) and EFBIG (over the size
// cap), strerror's for the rest.
std::string fileErrorText(int error);

// How the replaced file's mode is chosen.
struct FileMode {
    // Every file gets this mode; when unset a new file gets 0600 and an
    // existing one keeps its mode (and, where permitted, its owner).
    std::optional<mode_t> force;
    // False skips the flushes to disk: for a file rewritten every few
    // seconds, whose loss in a crash costs nothing. Readers still see the
    // old content or the new.
    bool durable = true;
    // False replaces a symbolic link at path itself, never the file it names.
    bool followLink = true;
};

// Writes data to path atomically (a target that is not a regular file is
// refused: EISDIR for a folder, EINVAL for anything else): a temporary file in the same folder is
// written and flushed to disk, then renamed over the target, then the folder
// is flushed (the flushes only when mode.durable). A symbolic link is followed and the file it
// names is replaced. Missing folders are not created. A file without any write permission bit is
// read-only, also for root. Returns 0, or the errno value of the failure; on failure the target and
// the folder are as they were.
//
// The program's ending signals wait until the save is done. Temporary files of
// the same name left by a save that was killed are removed. An existing file
// in a folder that takes no new files (isWritableFolder) is written in place
// instead: not atomic, but saved.
int writeFileAtomically(const std::filesystem::path& path, std::string_view data,
                        FileMode mode = {});

}  // namespace qmv::platform
