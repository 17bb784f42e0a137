// The machine-wide mutex and the registered window messages between
// processes of one user.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/instance/NamedMutex.h"
#include "platform/ipc/WindowMessages.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPlatform.h"

namespace qmv::platform {
namespace {

// The process id keeps test runs that go on side by side from meeting under one machine-wide name.
// Within one process the same argument gives the same string, which the tests use to ask for a
// name a second time.
std::string uniqueName(const char* what) {
    return std::string("test-") + what + "-" + std::to_string(::getpid());
}

TEST(NamedMutex, SecondCreateReportsAlreadyExistsUntilTheFirstIsGone) {
    const auto name = uniqueName("mutex");
    NamedMutex::Result first{};
    auto holder = NamedMutex::create(name, first);
    EXPECT_EQ(first, NamedMutex::Result::Created);
    NamedMutex::Result second{};
    EXPECT_EQ(NamedMutex::create(name, second), nullptr);
    EXPECT_EQ(second, NamedMutex::Result::AlreadyExists);
    // The name is held for as long as the object that create() returned. Without this reset the
    // third create() would report AlreadyExists like the second.
    holder.reset();
    NamedMutex::Result third{};
    EXPECT_NE(NamedMutex::create(name, third), nullptr);
    EXPECT_EQ(third, NamedMutex::Result::Created);
}

TEST(WindowMessages, RegisteringIsStableAndStartsAtTheRegisteredRange) {
    const unsigned a = registerWindowMessage(uniqueName("a"));
    const unsigned b = registerWindowMessage(uniqueName("b"));
    // Windows hands out registered message numbers from 0xC000 upwards, below which lie the
    // system's and the programs' own fixed numbers.
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    // Registering a known name again returns its first number, so code may register wherever it
    // needs the number instead of passing it around.
    EXPECT_EQ(registerWindowMessage(uniqueName("a")), a);
    EXPECT_EQ(registeredMessageName(b), uniqueName("b"));
}

TEST(WindowMessages, BroadcastReachesTheReceiverThroughTheLoop) {
    test::TempFolder folder;
    test::TestPlatform p;
    const unsigned known = registerWindowMessage("KRC_QMV_DISABLE");
    std::vector<unsigned> received;
    MessageReceiver receiver(
        p.ui.events(), [&](unsigned id) { received.push_back(id); }, folder.path() / "messages");
    ASSERT_TRUE(receiver.listening());
    // The count is of receivers sent to, not of those that know the name: the unregistered name
    // below also returns 1.
    EXPECT_EQ(broadcastWindowMessage("KRC_QMV_DISABLE", folder.path() / "messages"), 1);
    // Names nobody registered are not delivered.
    EXPECT_EQ(broadcastWindowMessage("SOMETHING_ELSE", folder.path() / "messages"), 1);
    // The callback runs from the loop. One entry afterwards shows that the second broadcast was
    // dropped on the receiving side.
    p.app.processMessages();
    EXPECT_EQ(received, std::vector<unsigned>{known});
}

TEST(WindowMessages, FolderIsClosedToOtherUsers) {
    test::TempFolder folder;
    test::TestPlatform p;
    const auto dir = folder.path() / "messages";
    MessageReceiver receiver(
        p.ui.events(), [](unsigned) {}, dir);
    ASSERT_TRUE(receiver.listening());
    // The mask leaves the nine read, write and search bits, so a set-group-id or sticky bit on the
    // folder cannot fail the comparison.
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// Sends name to the socket with the credentials a sender claims; only a
// privileged sender may claim another user's. False when the kernel refused.
bool sendAs(const std::filesystem::path& socket, const std::string& name, uid_t uid) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying one byte less than the field holds leaves the zero from addr{} as terminator. The
    // path has to fit in that space, since strncpy cuts a longer one short.
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    iovec iov{const_cast<char*>(name.data()), name.size()};
    // The buffer is accessed as a cmsghdr, hence the alignment. CMSG_SPACE counts the padding
    // after the data, while cmsg_len below takes CMSG_LEN, which does not.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
    msghdr msg{};
    msg.msg_name = &addr;
    msg.msg_namelen = sizeof addr;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_CREDENTIALS;
    c->cmsg_len = CMSG_LEN(sizeof(ucred));
    const ucred cred{::getpid(), uid, ::getgid()};
    std::memcpy(CMSG_DATA(c), &cred, sizeof cred);
    // A datagram goes out whole or not at all, and a refusal returns -1, which never equals the
    // name's size.
    const bool sent = ::sendmsg(fd, &msg, 0) == static_cast<ssize_t>(name.size());
    ::close(fd);
    return sent;
}

TEST(WindowMessages, RegisteredMessageFromAnotherUserIsRefused) {
    test::TempFolder folder;
    test::TestPlatform p;
    const unsigned known = registerWindowMessage("KRC_QMV_DISABLE");
    std::vector<unsigned> received;
    MessageReceiver receiver(
        p.ui.events(), [&](unsigned id) { received.push_back(id); }, folder.path() / "messages");
    ASSERT_TRUE(receiver.listening());
    // The receiver's socket is named after its process id, here the test's own.
    const auto socket = folder.path() / "messages" / (std::to_string(::getpid()) + ".sock");
    if (!sendAs(socket, "KRC_QMV_DISABLE", ::getuid() + 1)) {
        GTEST_SKIP() << "claiming another user's credentials needs CAP_SETUID";
    }
    p.app.processMessages();
    EXPECT_TRUE(received.empty());
    // The same socket and name now get through with the real user id, so the empty result above
    // came from the claimed user and not from a wrong path.
    ASSERT_TRUE(sendAs(socket, "KRC_QMV_DISABLE", ::getuid()));
    p.app.processMessages();
    EXPECT_EQ(received, std::vector<unsigned>{known});
}

}  // namespace
}  // namespace qmv::platform
