// SIGTERM and SIGINT end the user's session for the program: they arrive on
// the message loop as a file descriptor, never in a signal handler.
#pragma once

#include <functional>

#include "platform/app/EventSource.h"

namespace qmv::monitor {

class SessionSignals {
  public:
    SessionSignals(platform::EventSource& events, std::function<void()> onSessionEnd);
    ~SessionSignals();
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

  private:
    platform::EventSource& events_;
    int fd_ = -1;
};

}  // namespace qmv::monitor
