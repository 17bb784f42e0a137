// What the hardware, RAID and metrics subsystems give the main window's
// start-up and cycle. Each subsystem fills its own steps; the main window
// runs them in order.
#pragma once

#include <functional>

#include "monitor/engine/SensorReadings.h"
#include "monitor/startup/ProcessState.h"
#include "monitor/startup/StartupServices.h"

namespace qmv::monitor {

class MonitorCycle;
class TMainFormDesign;

// Start-up steps that the hardware and RAID subsystems fill in. Each
// returns false when the program must end (its message is shown already).
struct StartupSteps {
    std::function<bool(StartupServices&, ProcessState&)> bindPortIo;
    std::function<bool(StartupServices&, ProcessState&)> detectSensors;
    // Chooses the RAID backend; may hide the RAID tab and switch RAID monitoring off.
    std::function<void(StartupServices&, ProcessState&, TMainFormDesign&)> selectRaidBackend;
    // Frees the libraries and handles of the steps above on close.
    std::function<void(ProcessState&)> releaseHardware;
    // What the monitor cycle reads and where its RAID step goes.
    SensorSampler readSensors;
    std::function<void(MonitorCycle&)> raidStep;
    // After each cycle, once its line is printed: the metrics file.
    std::function<void()> cycleDone;
    // The readings come from a simulated board: the window's caption, the
    // tray tip and the first headless line say so.
    bool simulatedReadings = false;
};

}  // namespace qmv::monitor
