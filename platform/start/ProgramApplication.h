// The application object a program with windows runs on, with the clock and
// the window system its run settings choose, titled with the program's name.
// Built into the window-system choice's library, which every such program
// links.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/system/RunEnvironment.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"

namespace qmv::platform {

class ProgramApplication {
  public:
    ProgramApplication(const RunEnvironment& env, const std::string& programName);
    ProgramApplication(const ProgramApplication&) = delete;
    ProgramApplication& operator=(const ProgramApplication&) = delete;

    Clock& clock() { return *clock_; }
    UiBackend& backend() { return *backend_; }
    Application& app() { return app_; }
    // True for the window system without windows.
    bool headless() const;

    // Runs the program's windows, made under the application's root form,
    // and returns their exit status. An error that escapes them (start-up:
    // the loop shows its handlers' own) is shown in a message box with the
    // program's title and ends the program with kExitFailed. The windows are
    // gone when this returns, before what they were made with.
    int runWindows(const std::function<int(Form& root)>& windows);

  private:
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<UiBackend> backend_;
    Application app_;
};

}  // namespace qmv::platform
