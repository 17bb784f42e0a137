// The system's announcement that it is about to sleep or has woken up, as
// the login manager broadcasts it on the system bus. Where no such bus or
// manager exists the watcher stays silent; the program then only learns of
// power events that are handed to it directly.
#pragma once

#include <functional>
#include <memory>

#include "platform/app/EventSource.h"

namespace qmv::platform {

class SleepWatcher {
  public:
    // onSleep(true) before the system sleeps, onSleep(false) after it woke.
    SleepWatcher(EventSource& events, std::function<void(bool suspending)> onSleep);
    ~SleepWatcher();
    SleepWatcher(const SleepWatcher&) = delete;
    SleepWatcher& operator=(const SleepWatcher&) = delete;

    bool subscribed() const;

  private:
    struct Bus;
    std::unique_ptr<Bus> bus_;
};

}  // namespace qmv::platform
