// The window system a program runs on, chosen from the run's settings:
// FLTK unless the run is headless or no display can be opened.
#pragma once

#include <memory>
#include <string>

#include "platform/system/RunEnvironment.h"
#include "platform/ui/Backend.h"

namespace qmv::platform {

// Falls back to the headless backend (with a note on standard error naming
// the program) when the display cannot be opened.
std::unique_ptr<UiBackend> chooseBackend(const RunEnvironment& env, const std::string& programName);
// True for the window system without windows.
bool isHeadless(const UiBackend& backend);

}  // namespace qmv::platform
