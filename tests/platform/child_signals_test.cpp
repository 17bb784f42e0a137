// Children start with a clean slate of signals, whatever the program holds
// back or ignores for itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/desktop/Desktop.h"
#include "tests/support/TempFolder.h"

namespace qmv::platform {
namespace {

// The opener of "Open Log" is found in PATH: a stand-in there writes the
// blocked and ignored signal sets it was started with into the folder.
TEST(ChildSignals, FileOpenerStartsWithNoSignalBlockedOrIgnored) {
    test::TempFolder folder;
    const auto opener = folder / "xdg-open";
    std::ofstream(opener)
        << "#!/bin/sh\ngrep -E '^Sig(Blk|Ign)' /proc/self/status > \"$1/signals\"\n";
    ::chmod(opener.c_str(), 0755);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.path().string() + ":" + path).c_str(), 1);

    sigset_t session;
    sigemptyset(&session);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&session, signal);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &session, &before);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipeBefore {};
    ::sigaction(SIGPIPE, &ignore, &pipeBefore);

    const bool started = openFolder(folder.path());

    ::sigaction(SIGPIPE, &pipeBefore, nullptr);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(started);
    int status = 0;
    ASSERT_GT(::waitpid(-1, &status, 0), 0);
    // The C library's own real-time signals (32 and up) are its business.
    std::istringstream sets(folder.read("signals"));
    std::string blockedName, blocked, ignoredName, ignored;
    sets >> blockedName >> blocked >> ignoredName >> ignored;
    EXPECT_EQ(blockedName + ignoredName, "SigBlk:SigIgn:");
    constexpr unsigned long kStandardSignals = 0x7FFFFFFF;
    EXPECT_EQ(std::stoul(blocked, nullptr, 16) & kStandardSignals, 0u) << blocked;
    EXPECT_EQ(std::stoul(ignored, nullptr, 16) & kStandardSignals, 0u) << ignored;
}

}  // namespace
}  // namespace qmv::platform
