// The settings of a run. The programs take no options: every QMV_* variable
// is read here and nowhere else, so each program parses them the same way and
// names a bad value with the same message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qmv::platform {

class Clock;

// Where a run's lines go: every line on standard output for a person
// watching, or events only, with the journal's priority prefixes, on
// standard error for the service manager.
enum class LineOutput { Console, Journal };

struct RunEnvironment {
    std::string machinePath;                  // QMV_MACHINE; empty: the built-in default machine
    bool headless = false;                    // QMV_UI=headless, or QMV_UI unset and no display
    bool virtualClock = false;                // QMV_CLOCK=virtual
    std::optional<int64_t> stopAfterMs;       // QMV_STOP_AFTER
    std::string metricsFile;                  // QMV_METRICS_FILE; empty: no metrics file is written
    LineOutput output = LineOutput::Console;  // QMV_OUTPUT=console or journal

    // Reads the variables a program chooses its clock, windows and machine
    // from; throws std::runtime_error naming the variable and its bad value.
    static RunEnvironment read();
    // The run's clock: virtual from the wall time now, or real.
    std::unique_ptr<Clock> makeClock() const;
};

// Variables the layers below the programs consult on their own; empty or
// false when unset.
namespace runvar {
std::string machineStateFolder();  // QMV_MACHINE_STATE
std::string diskFolder();          // QMV_DISKS
bool debugOutput();                // QMV_DEBUG
std::string sysfsRoot();           // QMV_SYSFS_ROOT: where live sensors are read; default "/sys"
std::string siteConfigFolder();    // QMV_SYSCONFDIR: the administrator's files; default "/etc"
// The user's configuration: XDG_CONFIG_HOME, else $HOME/.config; empty without either.
std::string userConfigFolder();
}  // namespace runvar

}  // namespace qmv::platform
