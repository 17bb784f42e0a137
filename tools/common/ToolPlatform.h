// The window system a small tool runs on, chosen from the run's settings as
// the monitor does: FLTK unless the run is headless.
#pragma once

#include <memory>
#include <string>

#include "platform/system/RunEnvironment.h"
#include "platform/ui/Backend.h"

namespace qmv::tools {

// Falls back to the headless backend (with a note on standard error naming
// the program) when the display cannot be opened.
std::unique_ptr<platform::UiBackend> chooseBackend(const platform::RunEnvironment& env,
                                                   const std::string& programName);
// True for the window system without windows.
bool isHeadless(const platform::UiBackend& backend);

}  // namespace qmv::tools
