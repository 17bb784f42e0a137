// What reaches the main window's procedure from outside the program once
// the windows exist: registered window messages from other processes, the
// desktop's minimise, lost display and tray mouse, the system going to sleep
// and waking up, and the run's stop time (QMV_STOP_AFTER). Each arrives as
// the message the system would send, posted to the loop.
#pragma once

#include <cstdint>
#include <optional>

#include "monitor/shell/MainForm.h"
#include "platform/ipc/WindowMessages.h"
#include "platform/power/SleepWatcher.h"
#include "platform/start/ProgramApplication.h"
#include "platform/ui/Timer.h"

namespace qmv::monitor {

// The session's end as the system announces it: may we close, then closed.
void endSession(TMainForm& form);

class OutsideEvents {
  public:
    OutsideEvents(platform::ProgramApplication& program, TMainForm& mainForm,
                  std::optional<int64_t> stopAfterMs);
    OutsideEvents(const OutsideEvents&) = delete;
    OutsideEvents& operator=(const OutsideEvents&) = delete;

  private:
    platform::MessageReceiver messages_;
    platform::SleepWatcher sleep_;
    platform::Timer stopTimer_;
};

}  // namespace qmv::monitor
