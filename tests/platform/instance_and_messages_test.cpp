// The machine-wide mutex and the registered window messages between
// processes of one user.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/instance/NamedMutex.h"
#include "platform/ipc/WindowMessages.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPlatform.h"

namespace qmv::platform {
namespace {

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
    holder.reset();
    NamedMutex::Result third{};
    EXPECT_NE(NamedMutex::create(name, third), nullptr);
    EXPECT_EQ(third, NamedMutex::Result::Created);
}

TEST(WindowMessages, RegisteringIsStableAndStartsAtTheRegisteredRange) {
    const unsigned a = registerWindowMessage(uniqueName("a"));
    const unsigned b = registerWindowMessage(uniqueName("b"));
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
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
    EXPECT_EQ(broadcastWindowMessage("KRC_QMV_DISABLE", folder.path() / "messages"), 1);
    // Names nobody registered are not delivered.
    EXPECT_EQ(broadcastWindowMessage("SOMETHING_ELSE", folder.path() / "messages"), 1);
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
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace qmv::platform
