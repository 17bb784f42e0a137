/*
 * Builds the clock, then the window system, then the application object that refers to both, and
 * runs a program's windows under a root form that lives only for that call.
 */
#include "platform/start/ProgramApplication.h"

#include <exception>

#include "platform/start/ProgramStart.h"
#include "platform/ui/choice/BackendChoice.h"

namespace qmv::platform {

ProgramApplication::ProgramApplication(const RunEnvironment& env, const std::string& programName)
    : clock_(env.makeClock()),
      backend_(chooseBackend(env, programName)),
      app_(*clock_, backend_->events()) {
    app_.setBackend(backend_.get());
    app_.title = programName;
}

bool ProgramApplication::headless() const {
    return isHeadless(*backend_);
}

int ProgramApplication::runWindows(const std::function<int(Form& root)>& windows) {
    Form root(nullptr, "Application", "TApplication");
    try {
        return windows(root);
    } catch (const std::exception& error) {
        // Handled inside root's scope, so the root form still exists while the message box is up.
        app_.showException(error);
        return kExitFailed;
    }
}

}  // namespace qmv::platform
