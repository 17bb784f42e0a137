// QMV ORVESTA: program entry. Chooses the machine, the clock and the window
// system from the environment, guards the single instance, wires the
// subsystems to the machine, creates the windows and runs the message loop.
#include <memory>
#include <string>

#include "machine/Machine.h"
#include "machine/timeline/LiveReadings.h"
#include "monitor/program/MachineChoice.h"
#include "monitor/program/MachineServices.h"
#include "monitor/program/MonitorWindows.h"
#include "monitor/program/OutsideEvents.h"
#include "monitor/program/SessionSignals.h"
#include "monitor/program/SubsystemWiring.h"
#include "platform/instance/NamedMutex.h"
#include "platform/start/ProgramApplication.h"
#include "platform/start/ProgramStart.h"
#include "platform/system/Host.h"

namespace {

using namespace qmv;
using namespace qmv::monitor;

constexpr const char kProgramTitle[] = "QMV ORVESTA";
constexpr const char kMutexName[] = "Global\\GQMV";
constexpr const char kAlreadyRunning[] = "QMV ORVESTA already in this or other user process!!";

// Exit statuses, as the manual page lists them: a start that cannot monitor
// ends with one of its own, so the service manager sees it failed. 1 (an
// error was shown) and 2 (a bad QMV_* value or machine description) mean
// what they mean for every program; these two are the monitor's.
constexpr int kExitAlreadyRunning = 3;  // another monitor runs on this machine
constexpr int kExitCannotMonitor = 4;   // start-up stopped with its message (no sensors, ...)

// Readings the machine takes from this computer's sensors but the kernel
// does not offer are absent for the run; one line at start names them.
void reportLiveReadingsWithoutValue(const machine::Machine& pc) {
    const std::string missing = machine::liveReadingsWithoutValue(pc.description());
    if (missing.empty()) return;
    platform::printProgramMessage(
        kProgramTitle, platform::runvar::sysfsRoot() + " offers no value for " + missing + " of " +
                           pc.description().file + "; the monitor shows \"--\" for them");
}

// The windows and the loop. A start-up step that stops with its message
// ends the program with its status.
int runMonitorWindows(const platform::RunEnvironment& env, platform::ProgramApplication& program,
                      SubsystemWiring& subsystems, platform::Form& root) {
    platform::Application& app = program.app();
    try {
        TMainForm& mainForm = createMainWindow(root, subsystems);
        MainWindowMail mail(mainForm, subsystems);
        subsystems.addCycleOutputs(env, mainForm);
        // The session's end is heard before the tray icon appears, so a SIGTERM
        // in the rest of start-up takes the clean path too.
        SessionSignals signals(app.events(), [&] { app.post([&] { endSession(mainForm); }); });
        // The creation handler runs like any event handler: an error is shown and
        // the rest of the handler is skipped, the program goes on.
        app.handleEvent([&mainForm] { mainForm.FormCreate(); });
        app.mainForm = &mainForm;
        createOtherWindows(root, subsystems, mainForm);
        OutsideEvents outside(program, mainForm, env.stopAfterMs);
        app.run();
        subsystems.stopped();
        return 0;
    } catch (const StartupAbort& abort) {
        return abort.exitCode != 0 ? abort.exitCode : kExitCannotMonitor;
    }
}

int runMonitor(const platform::RunEnvironment& env) {
    ChosenMachine chosen = chooseMachine(env.machinePath, platform::realHost().programFolder());
    reportLiveReadingsWithoutValue(*chosen.pc);
    // The clock and the window system the run settings choose.
    platform::ProgramApplication program(env, kProgramTitle);

    // One instance on the whole machine.
    platform::NamedMutex::Result instance{};
    const auto mutex = platform::NamedMutex::create(kMutexName, instance);
    if (instance == platform::NamedMutex::Result::AlreadyExists) {
        program.app().messageBox(kAlreadyRunning, kProgramTitle, platform::mb::Ok);
        return kExitAlreadyRunning;
    }

    MachineServices machineServices(*chosen.pc, program.app());
    SubsystemWiring subsystems(machineServices, chosen.simulated);
    return program.runWindows(
        [&](platform::Form& root) { return runMonitorWindows(env, program, subsystems, root); });
}

}  // namespace

int main() {
    return platform::runWithSettings(kProgramTitle, runMonitor);
}
