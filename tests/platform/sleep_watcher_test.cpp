// The system's sleep announcements as the login manager sends them over the
// system bus, against a stand-in bus on a socket of our own: the login, the
// match the bus filters by, signals split across reads or in the other byte
// order, and a bus that is missing, refuses the login or talks nonsense.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app/EventSource.h"
#include "platform/power/DbusWire.h"
#include "platform/power/SleepWatcher.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

using platform::dbus::Message;
using platform::dbus::MessageType;

std::string le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

// PrepareForSleep(true) from the login manager, written out field by field.
const std::string kPrepareForSleepTrue =
    std::string("l\x04\x00\x01", 4) + le32(4) + le32(7) + le32(118) +  // header, fields 16..134
    std::string("\x01\x01o\x00", 4) + le32(23) + std::string("/org/freedesktop/login1\0", 24) +
    std::string("\x02\x01s\x00", 4) + le32(30) +
    std::string("org.freedesktop.login1.Manager\0", 31) + std::string(1, '\0') +
    std::string("\x03\x01s\x00", 4) + le32(15) + std::string("PrepareForSleep\0", 16) +
    std::string(
        "\x08\x01g\x00\x01"
        "b\x00",
        7) +
    std::string(1, '\0') + std::string("\x07\x01s\x00", 4) + le32(5) + std::string(":1.12\0", 6) +
    std::string(2, '\0') + le32(1);

Message sleepSignal(bool starting) {
    Message m;
    m.type = MessageType::Signal;
    m.path = "/org/freedesktop/login1";
    m.interface = "org.freedesktop.login1.Manager";
    m.member = "PrepareForSleep";
    m.signature = "b";
    m.body = le32(starting ? 1 : 0);
    return m;
}

// The same message in big-endian byte order: the mark and every number turned.
std::string bigEndian(std::string message) {
    message[0] = 'B';
    auto turn = [&](std::size_t at) {
        std::swap(message[at], message[at + 3]);
        std::swap(message[at + 1], message[at + 2]);
    };
    for (std::size_t at : {4u, 8u, 12u}) turn(at);
    // The lengths of the string fields and the body's boolean.
    std::size_t fieldsEnd = 16 + static_cast<std::uint8_t>(message[12 + 3]);
    for (std::size_t at = 16; at < fieldsEnd;) {
        const char type = message[at + 2];
        at += 4;
        if (type == 'g') {
            at += 1 + static_cast<std::uint8_t>(message[at]) + 1;
        } else {
            const std::size_t length = static_cast<std::uint8_t>(message[at]);
            turn(at);
            at += 4 + length + 1;
        }
        at = (at + 7) / 8 * 8;
    }
    turn(message.size() - 4);
    return message;
}

class SleepWatcherTest : public ::testing::Test {
  protected:
    SleepWatcherTest() {
        const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        if (old != nullptr) saved_ = old;
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (folder / "bus").string();
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 1), 0);
        // Other transports listed first are passed over.
        setAddress("tcp:host=localhost,port=1;unix:path=" + path);
    }
    ~SleepWatcherTest() override {
        if (peer_ >= 0) close(peer_);
        close(listener_);
        if (saved_) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", saved_->c_str(), 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
    }
    static void setAddress(const std::string& address) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    // The watcher's connection, and everything it said up to its match.
    std::string acceptOpening() {
        if (peer_ >= 0) close(peer_);
        peer_ = accept(listener_, nullptr, nullptr);
        std::string said;
        char chunk[1024];
        while (said.find("member='PrepareForSleep'") == std::string::npos) {
            const ssize_t n = read(peer_, chunk, sizeof chunk);
            if (n <= 0) break;
            said.append(chunk, static_cast<std::size_t>(n));
        }
        return said;
    }
    // True when the watcher closed its end of the connection.
    bool hungUp() const {
        pollfd p{peer_, POLLIN, 0};
        char byte = 0;
        return poll(&p, 1, 0) == 1 && read(peer_, &byte, 1) == 0;
    }
    // Sends bytes as the bus and lets the loop take them.
    void busSays(const std::string& bytes) {
        ASSERT_EQ(write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        events.wait(0);
    }

    TempFolder folder;
    platform::PollEventSource events;
    std::vector<bool> heard;
    std::function<void(bool)> record = [this](bool starting) { heard.push_back(starting); };

  private:
    std::optional<std::string> saved_;
    int listener_ = -1;
    int peer_ = -1;
};

TEST_F(SleepWatcherTest, HearsTheLoginManagersSleepAndWakeUp) {
    platform::SleepWatcher watcher(events, record);
    ASSERT_TRUE(watcher.subscribed());
    const std::string said = acceptOpening();
    // The login names our user id in hex digits of its decimal form.
    std::string hexUid;
    for (char c : std::to_string(getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        hexUid += hex;
    }
    EXPECT_EQ(said.rfind(std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\nBEGIN\r\n", 0),
              0u);
    EXPECT_NE(said.find("Hello"), std::string::npos);
    EXPECT_NE(said.find("AddMatch"), std::string::npos);
    EXPECT_NE(
        said.find("type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/"
                  "login1',interface='org.freedesktop.login1.Manager',member='PrepareForSleep'"),
        std::string::npos);

    busSays("OK 0123456789abcdef0123456789abcdef\r\n");
    // A signal split across reads is heard once it is whole.
    busSays(kPrepareForSleepTrue.substr(0, 50));
    EXPECT_TRUE(heard.empty());
    busSays(kPrepareForSleepTrue.substr(50));
    EXPECT_EQ(heard, std::vector<bool>{true});

    // Other messages pass by: the bus's reply and its own signal, the same
    // member on another interface, a signal without the boolean, and one
    // that any peer may address to us alone.
    Message reply;
    reply.type = MessageType::MethodReturn;
    reply.signature = "s";
    reply.body = platform::dbus::stringBody(":1.40");
    Message acquired = sleepSignal(true);
    acquired.path = "/org/freedesktop/DBus";
    acquired.interface = "org.freedesktop.DBus";
    acquired.member = "NameAcquired";
    Message otherInterface = sleepSignal(true);
    otherInterface.interface = "org.example.Manager";
    Message noBoolean = sleepSignal(true);
    noBoolean.signature = "";
    noBoolean.body.clear();
    Message addressed = sleepSignal(true);
    addressed.destination = ":1.40";
    addressed.sender = ":1.77";
    busSays(platform::dbus::marshal(reply, 1) + platform::dbus::marshal(acquired, 2) +
            platform::dbus::marshal(otherInterface, 3) + platform::dbus::marshal(noBoolean, 4) +
            platform::dbus::marshal(addressed, 5));
    EXPECT_EQ(heard, std::vector<bool>{true});

    // Woken up, in both byte orders, two messages in one read.
    const std::string wokeUp = platform::dbus::marshal(sleepSignal(false), 9);
    busSays(wokeUp + bigEndian(wokeUp) + bigEndian(kPrepareForSleepTrue));
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false, true}));
}

TEST_F(SleepWatcherTest, MissingRefusingOrBrokenBusLeavesTheProgramRunning) {
    {
        setAddress("unix:path=" + (folder / "nobody-listens").string());
        platform::SleepWatcher watcher(events, record);
        EXPECT_FALSE(watcher.subscribed());
    }
    setAddress("unix:path=" + (folder / "bus").string());
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"login refused", "REJECTED EXTERNAL\r\n"},
        {"not a message", "OK 0123456789abcdef0123456789abcdef\r\nGET / HTTP/1.0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        platform::SleepWatcher watcher(events, record);
        acceptOpening();
        busSays(c.answer);
        // The watcher hung up.
        EXPECT_TRUE(hungUp());
    }
}

TEST(DbusWireTest, FramesAndReadsMessages) {
    const auto frame = std::string_view(kPrepareForSleepTrue);
    EXPECT_EQ(platform::dbus::frameLength(frame), frame.size());
    EXPECT_EQ(platform::dbus::frameLength(frame.substr(0, 15)), 0u);
    EXPECT_EQ(platform::dbus::frameLength(frame.substr(0, frame.size() - 1)), 0u);
    const auto m = platform::dbus::parse(frame);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sender, ":1.12");
    EXPECT_EQ(m->boolean(), true);
    // What we write reads back the same.
    const auto back = platform::dbus::parse(platform::dbus::marshal(sleepSignal(false), 3));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, "/org/freedesktop/login1");
    EXPECT_EQ(back->member, "PrepareForSleep");
    EXPECT_EQ(back->boolean(), false);
    // Not a message: another byte-order mark, a body beyond the protocol's limit.
    EXPECT_FALSE(platform::dbus::frameLength("x\x04\x00\x01"));
    EXPECT_FALSE(platform::dbus::frameLength(std::string("l\x04\x00\x01", 4) + le32(0x10000000) +
                                             le32(1) + le32(0)));
    // A boolean that is neither 0 nor 1 is no answer.
    Message odd = sleepSignal(true);
    odd.body = le32(2);
    EXPECT_FALSE(odd.boolean());
}

}  // namespace
}  // namespace qmv::test
