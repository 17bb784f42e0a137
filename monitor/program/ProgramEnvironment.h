// The platform settings of a run, read from the environment (the programs
// take no options).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qmv::monitor {

struct ProgramEnvironment {
    std::string machinePath;             // QMV_MACHINE; empty: the built-in default machine
    bool headless = false;               // QMV_UI=headless, or no display
    bool virtualClock = false;           // QMV_CLOCK=virtual
    std::optional<int64_t> stopAfterMs;  // QMV_STOP_AFTER

    // Reads the variables; throws std::runtime_error naming a bad value.
    static ProgramEnvironment read();
};

}  // namespace qmv::monitor
