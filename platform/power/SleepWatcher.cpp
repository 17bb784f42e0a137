/*
 * Connects to the system bus, asks it for the login manager's sleep signal and reports that signal
 * through a callback. The constructor connects, sends the whole opening at once and registers the
 * socket with the event source. From then on drain() collects bytes, handleBuffer() takes the
 * login reply and cuts out messages, and heard() picks the signal. They share one heap-allocated
 * Bus, which the event callback refers to, so it has to stay at its address until the socket is
 * unwatched.
 */
#include "platform/power/SleepWatcher.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/debug/DebugOutput.h"
#include "platform/power/DbusWire.h"

namespace qmv::platform {

namespace {

constexpr const char kLoginService[] = "org.freedesktop.login1";
constexpr const char kLoginPath[] = "/org/freedesktop/login1";
constexpr const char kLoginManager[] = "org.freedesktop.login1.Manager";
constexpr const char kPrepareForSleep[] = "PrepareForSleep";

// The bus uses this name both as the destination and as the interface of its own methods.
constexpr const char kBusService[] = "org.freedesktop.DBus";
constexpr const char kBusPath[] = "/org/freedesktop/DBus";
constexpr const char kDefaultAddress[] = "unix:path=/run/dbus/system_bus_socket";

// Only the login manager's own signal: the bus delivers it from the owner of
// that name alone.
std::string sleepMatchRule() {
    return std::string("type='signal',sender='") + kLoginService + "',path='" + kLoginPath +
           "',interface='" + kLoginManager + "',member='" + kPrepareForSleep + "'";
}

// The socket named by the first Unix address of DBUS_SYSTEM_BUS_ADDRESS (the
// bus's well-known socket without it); an abstract name starts with a NUL.
std::string systemBusSocket() {
    const char* variable = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string addresses =
        variable != nullptr && *variable != '\0' ? variable : kDefaultAddress;
    std::size_t start = 0;
    while (start <= addresses.size()) {
        // Without another ';' the address runs to the end, and start then passes the size, which
        // ends the loop.
        const std::size_t end = std::min(addresses.find(';', start), addresses.size());
        const std::string address = addresses.substr(start, end - start);
        start = end + 1;
        if (address.rfind("unix:", 0) != 0) continue;
        for (const char* key : {"path=", "abstract="}) {
            const auto at = address.find(key, 5);
            // The key must follow ':' or ',', so that the tail of a longer key does not match. In
            // "unix:path=/x,guid=1" it is found at 5, and the value runs from 10 up to the comma,
            // giving "/x".
            if (at == std::string::npos || (address[at - 1] != ':' && address[at - 1] != ','))
                continue;
            const auto valueStart = at + std::strlen(key);
            std::string value =
                address.substr(valueStart, address.find(',', valueStart) - valueStart);
            return key[0] == 'a' ? std::string(1, '\0') + value : value;
        }
    }
    return "";
}

int connectTo(const std::string& socketName) {
    sockaddr_un address{};
    // One byte of room is kept, which the zeroed address turns into a path's terminating NUL.
    if (socketName.empty() || socketName.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketName.data(), socketName.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Every byte counted belongs to an abstract name, so no terminator is added for one; a path
    // counts its NUL.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketName.size() +
                                               (socketName[0] == '\0' ? 0 : 1));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. After a short send
        // the loop goes on from the first byte not yet accepted.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything a connection says before hearing anything: the login by the
// process's user (sent as its number in hex digits), then Hello and the
// match, without waiting for the bus's answers in between.
std::string opening() {
    char uid[32];
    std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(getuid()));
    std::string hexUid;
    for (const char* c = uid; *c != '\0'; ++c) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
        hexUid += hex;
    }
    // The protocol wants a NUL byte before the login. User 1000 is sent as 31303030, the character
    // codes of its digits.
    std::string out = std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\nBEGIN\r\n";
    dbus::Message hello;
    hello.destination = kBusService;
    hello.path = kBusPath;
    hello.interface = kBusService;
    hello.member = "Hello";
    // Hello has to be the first message on a connection. Serials must be nonzero and differ, hence
    // 1 here and 2 for the match.
    out += dbus::marshal(hello, 1);
    dbus::Message match = hello;
    match.member = "AddMatch";
    match.noReplyExpected = true;
    match.signature = "s";
    match.body = dbus::stringBody(sleepMatchRule());
    out += dbus::marshal(match, 2);
    return out;
}

}  // namespace

struct SleepWatcher::Bus {
    EventSource& events;
    std::function<void(bool)> onSleep;
    int fd = -1;
    bool authenticated = false;
    std::string buffer{};

    // Reads what arrived; false when the bus went away or broke the protocol.
    bool drain() {
        char chunk[4096];
        for (;;) {
            // The socket itself is blocking, so only this flag keeps the loop from waiting once
            // everything is read.
            const ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffer.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return handleBuffer();
            // At end of stream or on a real error, the complete messages already received are
            // still handled before the connection is given up.
            handleBuffer();
            return false;
        }
    }

    bool handleBuffer() {
        if (!authenticated) {
            const auto end = buffer.find("\r\n");
            // The login reply may arrive in pieces, but 512 bytes without a line end count as a
            // broken protocol.
            if (end == std::string::npos) return buffer.size() < 512;
            if (buffer.rfind("OK ", 0) != 0) return false;
            authenticated = true;
            // Messages may follow in the same read, so only the line is removed: for "OK 12\r\n"
            // end is 5 and 7 bytes go.
            buffer.erase(0, end + 2);
        }
        for (;;) {
            const auto length = dbus::frameLength(buffer);
            if (!length) return false;
            if (*length == 0) return true;
            const auto message = dbus::parse(std::string_view(buffer).substr(0, *length));
            // A message that is framed but does not parse is skipped; its known length keeps the
            // stream in step.
            if (message) heard(*message);
            buffer.erase(0, *length);
        }
    }

    // A signal addressed to us is delivered whoever sends it; only the
    // broadcast our match lets through comes from the login manager.
    void heard(const dbus::Message& m) {
        if (m.type != dbus::MessageType::Signal || !m.destination.empty() || m.path != kLoginPath ||
            m.interface != kLoginManager || m.member != kPrepareForSleep) {
            return;
        }
        // onSleep runs inside handleBuffer()'s loop, so it must not destroy the watcher: the
        // buffer is used again afterwards.
        if (const auto starting = m.boolean()) onSleep(*starting);
    }

    void stop() {
        // A repeated call does nothing, which the destructor needs after a stop() on a broken
        // connection. Unwatching comes before closing, since the system may reuse the number for
        // another descriptor.
        if (fd < 0) return;
        events.unwatchFd(fd);
        close(fd);
        fd = -1;
    }

    ~Bus() { stop(); }
};

SleepWatcher::SleepWatcher(EventSource& events, std::function<void(bool)> onSleep)
    : bus_(new Bus{events, std::move(onSleep)}) {
    Bus& b = *bus_;
    b.fd = connectTo(systemBusSocket());
    if (b.fd < 0 || !sendAll(b.fd, opening())) {
        outputDebugString("power: no system bus to hear sleep and wake-up from");
        bus_.reset();
        return;
    }
    // The event source must allow unwatchFd() from inside this callback, because stop() calls it.
    events.watchFd(b.fd, [&b] {
        if (!b.drain()) {
            outputDebugString("power: the system bus closed or broke the protocol");
            b.stop();
        }
    });
}

SleepWatcher::~SleepWatcher() = default;

bool SleepWatcher::subscribed() const {
    // Tells whether the opening was sent at construction. It stays true after a later stop(),
    // which closes the socket but keeps the Bus.
    return bus_ != nullptr;
}

}  // namespace qmv::platform
