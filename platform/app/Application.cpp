#include "platform/app/Application.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include "platform/ui/Backend.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Types.h"

namespace qmv::platform {

namespace {
Application* g_current = nullptr;
constexpr int64_t kNoDeadline = INT64_MAX;
// On a virtual clock the loop jumps from timer to timer far faster than
// real time; it looks at the outside world (signals, sockets, the display)
// this often in real time rather than at every jump.
constexpr int64_t kVirtualLookEveryMs = 5;
}  // namespace

Application::Application(Clock& clock, EventSource& events) : clock_(clock), events_(events) {
    g_current = this;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) events_.watchFd(wakeFd_, [this] { drainWakeUps(); });
}

Application::~Application() {
    if (wakeFd_ >= 0) {
        events_.unwatchFd(wakeFd_);
        ::close(wakeFd_);
    }
    for (Timer* t : armed_) t->detachFromLoop();
    if (g_current == this) g_current = nullptr;
}

Application& Application::current() {
    if (g_current == nullptr) throw std::logic_error("no application object");
    return *g_current;
}

bool Application::exists() {
    return g_current != nullptr;
}

int Application::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (backend_ == nullptr) return (flags & mb::ButtonMask) == mb::YesNo ? mb::IdYes : mb::IdOk;
    return backend_->messageBox(text, caption, flags);
}

void Application::showException(const std::exception& error) {
    messageBox(error.what(), title, mb::Ok | mb::IconError);
}

void Application::handleEvent(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        showException(error);
    }
}

void Application::post(std::function<void()> message) {
    const std::lock_guard lock(postedLock_);
    posted_.push_back(std::move(message));
    anyPosted_.store(true, std::memory_order_release);
}

void Application::postFromThread(std::function<void()> message) {
    post(std::move(message));
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

void Application::drainWakeUps() {
    std::uint64_t count = 0;
    (void)!::read(wakeFd_, &count, sizeof count);
}

bool Application::anyPosted() const {
    const std::lock_guard lock(postedLock_);
    return !posted_.empty();
}

bool Application::dispatchPosted() {
    if (!anyPosted_.load(std::memory_order_acquire)) return false;
    std::function<void()> message;
    {
        const std::lock_guard lock(postedLock_);
        if (posted_.empty()) return false;
        message = std::move(posted_.front());
        posted_.pop_front();
        if (posted_.empty()) anyPosted_.store(false, std::memory_order_release);
    }
    handleEvent(message);
    return true;
}

Timer* Application::nextDueTimer() const {
    Timer* next = nullptr;
    for (Timer* t : armed_) {
        if (next == nullptr || t->dueAt() < next->dueAt()) next = t;
    }
    return next;
}

void Application::fireTimer(Timer& timer) {
    // Re-arm from now: a late or slow tick never queues a burst of ticks.
    timer.setDueAt(clock_.monotonicMs() + timer.interval());
    handleEvent([&timer] { timer.tick(); });
}

void Application::step(int64_t deadlineMs) {
    if (dispatchPosted()) return;
    const int64_t now = clock_.monotonicMs();
    Timer* next = nextDueTimer();
    if (next != nullptr && next->dueAt() <= now) {
        fireTimer(*next);
        return;
    }
    const int64_t wakeAt = std::min(next != nullptr ? next->dueAt() : kNoDeadline, deadlineMs);
    if (clock_.isVirtual()) {
        // Virtual time: take what the outside world has, then jump ahead.
        if (timeToLookOutside() && lookOutside(0)) return;
        if (outsideWork_ > 0) {
            waitOnOutsideWork(wakeAt);
            return;
        }
        if (wakeAt == kNoDeadline) {
            lookOutside(-1);
            return;
        }
        clock_.advanceTo(wakeAt);
        return;
    }
    const int timeout = wakeAt == kNoDeadline
                            ? -1
                            : static_cast<int>(std::clamp<int64_t>(wakeAt - now, 0, INT_MAX));
    lookOutside(timeout);
}

// Waits for real, and moves the virtual clock on by the real time that
// passed, up to the next timer.
void Application::waitOnOutsideWork(int64_t wakeAt) {
    const int64_t now = clock_.monotonicMs();
    const int64_t realStart = realTime_.monotonicMs();
    const int timeout = wakeAt == kNoDeadline
                            ? -1
                            : static_cast<int>(std::clamp<int64_t>(wakeAt - now, 0, INT_MAX));
    lookOutside(timeout);
    const int64_t passed = realTime_.monotonicMs() - realStart;
    clock_.advanceTo(std::min(wakeAt, now + passed));
}

// Lines the backend holds go out before the loop looks or waits, so a
// reader sees each one no later than the loop's next look.
bool Application::lookOutside(int timeoutMs) {
    if (backend_ != nullptr) backend_->flushLines();
    lastLookMs_ = realTime_.monotonicMs();
    return events_.wait(timeoutMs);
}

bool Application::timeToLookOutside() const {
    return realTime_.monotonicMs() - lastLookMs_ >= kVirtualLookEveryMs;
}

void Application::run() {
    while (!terminated_) step(kNoDeadline);
}

void Application::processMessages() {
    for (;;) {
        if (terminated_) return;
        if (dispatchPosted()) continue;
        if (lookOutside(0)) continue;
        Timer* next = nextDueTimer();
        if (next != nullptr && next->dueAt() <= clock_.monotonicMs()) {
            fireTimer(*next);
            continue;
        }
        return;
    }
}

bool Application::runUntil(const std::function<bool()>& done, int64_t maxMs) {
    const int64_t deadline = clock_.monotonicMs() + maxMs;
    while (!done() && !terminated_) {
        // What falls due exactly at the deadline still runs.
        const Timer* next = nextDueTimer();
        const bool workLeft = anyPosted() || (next != nullptr && next->dueAt() <= deadline);
        if (clock_.monotonicMs() >= deadline && !workLeft) break;
        step(deadline);
    }
    return done();
}

void Application::runFor(int64_t ms) {
    runUntil([] { return false; }, ms);
}

void Application::armTimer(Timer& timer) {
    if (std::find(armed_.begin(), armed_.end(), &timer) == armed_.end()) armed_.push_back(&timer);
    timer.setDueAt(clock_.monotonicMs() + timer.interval());
}

void Application::disarmTimer(Timer& timer) {
    std::erase(armed_, &timer);
}

}  // namespace qmv::platform
