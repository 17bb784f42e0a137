// What start-up and the running monitor reach the system through. The
// program's main fills it from the real host and the chosen machine; tests
// fill it with their own.
#pragma once

#include <filesystem>

#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/system/Host.h"
#include "platform/system/OsInfo.h"

namespace qmv::platform {
struct SystemServices;
}

namespace qmv::monitor {

struct StartupServices {
    platform::Host& host;
    platform::OsInfo& os;
    platform::Application& app;
    // Services, run-time modules and devices of the system; null where the
    // machine offers none.
    platform::SystemServices* system = nullptr;

    platform::Clock& clock() const { return app.clock(); }
    std::filesystem::path programFolder() const { return host.programFolder(); }
};

// Start-up stops: the message is shown already; the program ends with code.
struct StartupAbort {
    int exitCode = 0;
};

}  // namespace qmv::monitor
