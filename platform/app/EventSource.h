// What the message loop waits on between timers: window-system events and
// watched file descriptors. Each UI backend provides one.
#pragma once

#include <functional>
#include <vector>

namespace qmv::platform {

class EventSource {
  public:
    virtual ~EventSource() = default;
    // Waits at most timeoutMs (negative: without limit) for one or more events
    // and dispatches them. Returns true when something was dispatched.
    virtual bool wait(int timeoutMs) = 0;
    // Calls onReadable on the loop's thread whenever fd has data.
    virtual void watchFd(int fd, std::function<void()> onReadable) = 0;
    virtual void unwatchFd(int fd) = 0;
};

// Waits with poll(2) on the watched descriptors only.
class PollEventSource final : public EventSource {
  public:
    bool wait(int timeoutMs) override;
    void watchFd(int fd, std::function<void()> onReadable) override;
    void unwatchFd(int fd) override;

  private:
    struct Watch {
        int fd;
        std::function<void()> onReadable;
    };
    std::vector<Watch> watches_;
};

}  // namespace qmv::platform
