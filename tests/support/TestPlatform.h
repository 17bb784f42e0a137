// The platform a test runs on: a virtual clock, the headless window system
// writing into a string, and an application object driving both.
#pragma once

#include <sstream>

#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace qmv::test {

struct TestPlatform {
    platform::VirtualClock clock;
    std::ostringstream output;
    platform::HeadlessBackend ui{output};
    platform::Application app{clock, ui.events()};

    TestPlatform() { app.setBackend(&ui); }
};

}  // namespace qmv::test
