#include "platform/desktop/Desktop.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace qmv::platform {

namespace {

constexpr const char* kOpener = "xdg-open";

// Openers started earlier and not yet reaped: each call collects those that
// ended, so that no finished opener lingers as a zombie for long.
std::mutex startedMutex;
std::vector<pid_t> started;

void reapFinishedOpeners() {
    std::erase_if(started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool openFolder(const std::filesystem::path& folder) {
    const std::lock_guard lock(startedMutex);
    reapFinishedOpeners();

    std::string opener = kOpener;
    std::string argument = folder.string();
    char* argv[] = {opener.data(), argument.data(), nullptr};

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    // Its own session: the file manager outlives us and gets none of our
    // terminal's signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, kOpener, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;
    started.push_back(pid);
    return true;
}

}  // namespace qmv::platform
