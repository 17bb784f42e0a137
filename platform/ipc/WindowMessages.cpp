/*
 * A message travels as its name, not its number: broadcastWindowMessage sends the text to the
 * ".sock" files of a folder, and each receiving process looks it up in its own registry for the id
 * to deliver. The same name may thus have different ids in two processes, and a receiver acts only
 * on names its process has registered. MessageReceiver owns one socket file named after its
 * process id and has the event source call receive when datagrams wait.
 */
#include "platform/ipc/WindowMessages.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/app/EventSource.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::platform {

namespace {

constexpr unsigned kFirstRegisteredMessage = 0xC000;
constexpr size_t kMaxNameLength = 255;

std::map<std::string, unsigned>& registry() {
    static std::map<std::string, unsigned> ids;
    return ids;
}

// Refuses a path that does not fit with its terminating NUL instead of cutting it to a different
// path; with the 108-byte sun_path of Linux the limit is 107 bytes.
bool makeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    const std::string p = path.string();
    if (p.size() >= sizeof addr.sun_path) return false;
    addr = {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    return true;
}

// The folder must be ours and closed to others before we trust it.
bool prepareFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    // The results of creating the folder are ignored because this check decides. lstat does not
    // follow a symbolic link, so a link in the folder's place is refused even when it leads to a
    // folder of this user.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

unsigned registerWindowMessage(const std::string& name) {
    auto& ids = registry();
    // The size is taken before the insertion, so the first name gets 0xC000 and the second 0xC001.
    // try_emplace leaves an existing entry alone, so a known name keeps its id.
    auto [it, added] =
        ids.try_emplace(name, kFirstRegisteredMessage + static_cast<unsigned>(ids.size()));
    return it->second;
}

std::string registeredMessageName(unsigned id) {
    for (const auto& [name, value] : registry()) {
        if (value == id) return name;
    }
    return {};
}

std::filesystem::path messageFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0')
        return std::filesystem::path(runtime) / "qmv-orvesta";
    return std::filesystem::path("/tmp") / ("qmv-orvesta-" + std::to_string(::getuid()));
}

// Every early return leaves fd_ at -1, so a failed setup throws nothing and shows as listening()
// being false.
MessageReceiver::MessageReceiver(EventSource& events, std::function<void(unsigned)> deliver,
                                 std::filesystem::path folder)
    : events_(events), deliver_(std::move(deliver)) {
    if (!prepareFolder(folder)) {
        outputDebugString("window messages: folder not usable: " + folder.string());
        return;
    }
    socketPath_ = folder / (std::to_string(::getpid()) + ".sock");
    sockaddr_un addr{};
    if (!makeAddress(socketPath_, addr)) return;
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return;
    // Credentials are requested before bind gives the socket an address, so no datagram can arrive
    // ahead of the request; receive drops any that come without them.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    ::unlink(socketPath_.c_str());
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    events_.watchFd(fd_, [this] { receive(); });
    outputDebugString("window messages: listening on " + socketPath_.string());
}

MessageReceiver::~MessageReceiver() {
    if (fd_ < 0) return;
    // Unwatching comes before the close, so the event source is never left with a descriptor
    // number the system may already have reused.
    events_.unwatchFd(fd_);
    ::close(fd_);
    ::unlink(socketPath_.c_str());
}

// Drains the queue: the socket is non-blocking, so recvmsg fails once nothing is left and that
// ends the loop. deliver_ runs inside the loop, so it must not destroy this receiver.
void MessageReceiver::receive() {
    for (;;) {
        char name[kMaxNameLength + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec iov{name, kMaxNameLength};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd_, &msg, 0);
        if (n < 0) return;
        // Only our own user may pause or resume us.
        bool sameUser = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred cred{};
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                sameUser = cred.uid == ::getuid();
            }
        }
        if (!sameUser) continue;
        const std::string text(name, static_cast<size_t>(n));
        auto& ids = registry();
        if (auto it = ids.find(text); it != ids.end()) deliver_(it->second);
    }
}

// Counts the sockets that accepted the datagram, which can include the caller's own receiver and
// receivers that do not know the name. Names over 255 bytes are refused because receive reads no
// more than that. A missing folder gives 0, as the iterator is then empty.
int broadcastWindowMessage(const std::string& name, const std::filesystem::path& folder) {
    if (name.empty() || name.size() > kMaxNameLength) return 0;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int delivered = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".sock") continue;
        sockaddr_un addr{};
        if (!makeAddress(entry.path(), addr)) continue;
        if (::sendto(fd, name.data(), name.size(), 0, reinterpret_cast<sockaddr*>(&addr),
                     sizeof addr) == static_cast<ssize_t>(name.size())) {
            ++delivered;
        } else if (errno == ECONNREFUSED) {
            // A receiver that ended without cleaning up.
            std::filesystem::remove(entry.path(), ec);
        }
    }
    ::close(fd);
    return delivered;
}

}  // namespace qmv::platform
