// SIGTERM, SIGINT and SIGHUP (the terminal that started the program closed)
// end the user's session for the program: they arrive on the message loop as
// a file descriptor, never in a signal handler.
#pragma once

#include <functional>

#include "platform/app/EventSource.h"

namespace qmv::monitor {

class SessionSignals {
  public:
    // Holds the session signals back from the first moment of the program, so
    // one that arrives during start-up waits for the loop instead of killing
    // the process before it can close cleanly.
    static void holdBack();

    SessionSignals(platform::EventSource& events, std::function<void()> onSessionEnd);
    ~SessionSignals();
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

  private:
    platform::EventSource& events_;
    int fd_ = -1;
};

}  // namespace qmv::monitor
