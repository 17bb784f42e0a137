// Which machine a run of the monitor watches. QMV_MACHINE names one; without
// it the monitor watches this computer (machines/host beside the program)
// when the kernel offers any reading that description maps, and the
// simulated default board otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "machine/Machine.h"

namespace qmv::monitor {

struct ChosenMachine {
    std::unique_ptr<machine::Machine> pc;
    // The readings come from a simulated board, not from this computer's
    // sensors: the window, the tray tip and the first line say so.
    bool simulated = true;
};

// The description of this computer shipped beside the program.
std::filesystem::path hostMachineFile(const std::filesystem::path& programFolder);

ChosenMachine chooseMachine(const std::string& machinePath,
                            const std::filesystem::path& programFolder);

}  // namespace qmv::monitor
