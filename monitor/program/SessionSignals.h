// SIGTERM, SIGINT and SIGHUP (the terminal that started the program closed)
// end the user's session for the program once its windows exist: they arrive
// on the message loop as a file descriptor, never in a signal handler. So does
// a closed standard output (SIGPIPE when a reader such as "| head" has gone):
// the program ends as cleanly as at a logout. Before that, during start-up,
// the signals keep their default action: the program ends at once and has
// nothing to clean up yet (the saves it makes hold the signals themselves).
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
