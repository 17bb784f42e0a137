#include "platform/files/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/files/FolderAccess.h"

namespace qmv::platform {

namespace fs = std::filesystem;

namespace {

// Owns a file descriptor for the span of one operation.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int errorOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

// Holds back the signals that end the program for the span of a save, so that
// a logout or Ctrl-C lands before it or after it, never between the temporary
// file and the rename.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_;
};

constexpr std::string_view kTempInfix = ".tmp.";
constexpr std::size_t kTempSuffixLength = 6;  // mkostemp's XXXXXX

// The temporary file's name for target: hidden, beside it.
std::string tempPrefix(const fs::path& target) {
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += kTempInfix;
    return prefix;
}

// Removes temporary files of target's name that a save killed midway left
// behind. A save in progress holds a lock on its temporary file from its
// creation to its rename; a file nobody holds is stale.
void removeStaleTempFiles(const fs::path& folder, const fs::path& target) {
    const std::string prefix = tempPrefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTempSuffixLength || !name.starts_with(prefix)) {
            continue;
        }
        Fd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid()) {
            continue;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// For a file in a folder that takes no new files: the content is written into
// the file itself. Not safe against a crash midway, but the only way to save.
int writeInPlace(const fs::path& target, std::string_view data, bool durable) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return errno;
    errno = 0;
    bool ok = writeAll(fd.get(), data) &&
              ::ftruncate(fd.get(), static_cast<off_t>(data.size())) == 0 &&
              (!durable || ::fsync(fd.get()) == 0);
    ok = fd.close() && ok;
    return ok ? 0 : errorOr(EIO);
}

}  // namespace

std::optional<std::string> readWholeFile(const fs::path& path, int& error, std::size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        error = errno;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        error = EFBIG;
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > maxBytes) {  // grew while being read
            error = EFBIG;
            return std::nullopt;
        }
    }
    return data;
}

std::string fileErrorText(int error) {
    switch (error) {
        case EINVAL:
            return "not a regular file";
        case EFBIG:
            return "file too large";
        default:
            return std::strerror(error);
    }
}

int writeFileAtomically(const fs::path& path, std::string_view data, FileMode mode) {
    // Replace the file a symbolic link names rather than the link itself.
    fs::path target = path;
    std::error_code ec;
    if (mode.followLink && fs::is_symlink(path, ec)) {
        fs::path resolved = fs::canonical(path, ec);
        if (!ec) target = std::move(resolved);
    }

    struct stat st {};
    // A link that is not followed is replaced like a missing file.
    const bool exists =
        (mode.followLink ? ::stat(target.c_str(), &st) : ::lstat(target.c_str(), &st)) == 0 &&
        !S_ISLNK(st.st_mode);
    if (exists) {
        // Not a file, or a file we may not write, even though the folder
        // would allow the rename.
        if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        if (::access(target.c_str(), W_OK) != 0) return errorOr(EACCES);
        // A file without any write permission is marked read-only, and stays
        // so for a privileged user too, as a read-only file does on the
        // system the settings files come from.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    } else if (errno != ENOENT && !S_ISLNK(st.st_mode)) {
        return errno;
    }

    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const EndingSignalsHeld held;
    // A folder that takes no new files (no write bit: for root too) cannot
    // hold the temporary file; a writable file in it is rewritten in place.
    errno = 0;
    if (!isWritableFolder(folder)) {
        return exists ? writeInPlace(target, data, mode.durable) : errorOr(EACCES);
    }
    removeStaleTempFiles(folder, target);
    // Built piece by piece: the one-expression form trips a false -Wrestrict in GCC 12.
    std::string tempName = folder.string();
    tempName += "/";
    tempName += tempPrefix(target);
    tempName += "XXXXXX";
    const int rawFd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (rawFd < 0) return errno;
    Fd fd(rawFd);
    // Marks the save as in progress for removeStaleTempFiles of another save.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // A file system without locks: the save goes on unmarked.
    }

    errno = 0;
    bool ok = true;
    if (mode.force) {
        ok = ::fchmod(fd.get(), *mode.force) == 0;
    } else if (exists) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
                // Not permitted: the new file stays ours, as any rewrite would.
            }
        }
        ok = ::fchmod(fd.get(), st.st_mode & 07777) == 0;
    } else {
        ok = ::fchmod(fd.get(), 0600) == 0;  // whatever the umask
    }
    ok = ok && writeAll(fd.get(), data) && (!mode.durable || ::fsync(fd.get()) == 0);
    ok = fd.close() && ok;
    ok = ok && ::rename(tempName.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int failure = errorOr(EIO);
        ::unlink(tempName.c_str());
        return failure;
    }

    if (!mode.durable) return 0;
    // Make the rename itself durable. The new content is already in place, so
    // a folder that cannot be flushed (some file systems refuse) is no error.
    Fd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() >= 0) {
        if (::fsync(folderFd.get()) != 0) {
            // Best effort, see above.
        }
    }
    return 0;
}

}  // namespace qmv::platform
