#include "monitor/program/SessionSignals.h"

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
    return set;
}
}  // namespace

void SessionSignals::holdBack() {
    const sigset_t set = sessionSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

SessionSignals::SessionSignals(platform::EventSource& events, std::function<void()> onSessionEnd)
    : events_(events) {
    holdBack();
    const sigset_t set = sessionSignals();
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    events_.watchFd(fd_, [this, onSessionEnd = std::move(onSessionEnd)] {
        signalfd_siginfo info{};
        while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        onSessionEnd();
    });
}

SessionSignals::~SessionSignals() {
    if (fd_ < 0) return;
    events_.unwatchFd(fd_);
    close(fd_);
}

}  // namespace qmv::monitor
