/*
 * Turns the watched descriptors into one poll call per wait and runs the handlers of the ready
 * ones on the calling thread.
 */
#include <poll.h>

#include <algorithm>

#include "platform/app/EventSource.h"

namespace qmv::platform {

bool PollEventSource::wait(int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(watches_.size());
    for (const Watch& w : watches_) fds.push_back({w.fd, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0) return false;
    bool dispatched = false;
    for (const pollfd& p : fds) {
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        // Look the watch up again: a handler may have removed it.
        auto it = std::find_if(watches_.begin(), watches_.end(),
                               [&](const Watch& w) { return w.fd == p.fd; });
        if (it == watches_.end()) continue;
        // The copy keeps the function alive while it runs, even if it unwatches its own
        // descriptor.
        auto handler = it->onReadable;
        handler();
        dispatched = true;
    }
    return dispatched;
}

void PollEventSource::watchFd(int fd, std::function<void()> onReadable) {
    // Dropping an earlier watch keeps one entry per descriptor, which the lookup in wait relies
    // on.
    unwatchFd(fd);
    watches_.push_back({fd, std::move(onReadable)});
}

void PollEventSource::unwatchFd(int fd) {
    std::erase_if(watches_, [fd](const Watch& w) { return w.fd == fd; });
}

}  // namespace qmv::platform
