/*
 * Ownership is a bound socket that carries no data: create binds a name in the abstract namespace,
 * bind fails while another socket has that name, and the destructor gives it up by closing the
 * descriptor.
 */
#include "platform/instance/NamedMutex.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qmv::platform {

namespace {
constexpr const char kNamePrefix[] = "qmv-orvesta-mutex/";
}

std::unique_ptr<NamedMutex> NamedMutex::create(const std::string& name, Result& result) {
    result = Result::Failed;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Abstract namespace: the first byte of the path is NUL.
    const std::string abstractName = std::string(kNamePrefix) + name;
    const size_t length = std::min(abstractName.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, abstractName.data(), length);
    // The length is part of an abstract address, so it counts only the leading NUL and the copied
    // bytes: 1 + 19 after the family field for the name "a". Passing sizeof addr would make the
    // trailing zeros part of the name.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), size) != 0) {
        result = errno == EADDRINUSE ? Result::AlreadyExists : Result::Failed;
        ::close(fd);
        return nullptr;
    }
    result = Result::Created;
    return std::unique_ptr<NamedMutex>(new NamedMutex(fd));
}

NamedMutex::~NamedMutex() {
    ::close(fd_);
}

}  // namespace qmv::platform
