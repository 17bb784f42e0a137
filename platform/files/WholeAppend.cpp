#include "platform/files/WholeAppend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qmv::platform {

AppendResult appendWhole(const std::filesystem::path& path, std::string_view data, int& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return AppendResult::NotWritten;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return AppendResult::NotWritten;
    }
    const off_t before = st.st_size;
    std::string_view rest = data;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (rest.empty()) {
        // The data is in the page cache; a close that fails (a network file
        // system) has lost it, but then nothing can tell how much: say so.
        if (::close(fd) == 0) return AppendResult::Written;
        error = errno;
        return AppendResult::Torn;
    }
    error = errno;
    const bool cutBack = rest.size() == data.size() || ::ftruncate(fd, before) == 0;
    ::close(fd);
    return cutBack ? AppendResult::NotWritten : AppendResult::Torn;
}

}  // namespace qmv::platform
