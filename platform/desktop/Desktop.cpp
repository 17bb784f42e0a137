#include "platform/desktop/Desktop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/CleanSpawn.h"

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

    // Its own session: the file manager outlives us and gets none of our
    // terminal's signals; but it answers its own like any program.
    int error = 0;
    const pid_t pid = spawnInOwnSession(kOpener, argv, error);
    if (pid < 0) return false;
    started.push_back(pid);
    return true;
}

}  // namespace qmv::platform
