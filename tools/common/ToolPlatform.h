// The platform a small tool runs on, chosen from the environment as the
// monitor does: the clock (QMV_CLOCK) and the window system (QMV_UI; FLTK
// when a display is set, headless otherwise).
#pragma once

#include <memory>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/ui/Backend.h"

namespace qmv::tools {

// Throws std::runtime_error for a value it does not know.
std::unique_ptr<platform::Clock> chooseClock();
// Falls back to the headless backend (with a note on standard error naming
// the program) when the display cannot be opened.
std::unique_ptr<platform::UiBackend> chooseBackend(const std::string& programName);
// True for the window system without windows.
bool isHeadless(const platform::UiBackend& backend);

}  // namespace qmv::tools
