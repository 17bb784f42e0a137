#include "monitor/program/SessionSignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace qmv::monitor {

namespace {

sigset_t sessionSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGPIPE);
    return set;
}

// A write to a pipe nobody reads any more: the reader of our output is gone.
// A socket that broke raises SIGPIPE too, but its writer sees EPIPE and
// handles that itself.
bool outputGone() {
    pollfd fds[] = {{STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (::poll(fds, 2, 0) <= 0) return false;
    for (const pollfd& fd : fds) {
        if ((fd.revents & POLLERR) != 0) return true;
    }
    return false;
}

}  // namespace

SessionSignals::SessionSignals(platform::EventSource& events, std::function<void()> onSessionEnd)
    : events_(events) {
    const sigset_t set = sessionSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    events_.watchFd(fd_, [this, onSessionEnd = std::move(onSessionEnd)] {
        bool ending = false;
        signalfd_siginfo info{};
        while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            ending = ending || info.ssi_signo != SIGPIPE || outputGone();
        }
        if (ending) onSessionEnd();
    });
}

SessionSignals::~SessionSignals() {
    if (fd_ < 0) return;
    events_.unwatchFd(fd_);
    close(fd_);
}

}  // namespace qmv::monitor
