// QMV ORVESTA: program entry. Chooses the clock, the window system and the
// simulated machine from the environment, guards the single instance,
// creates the three windows and runs the message loop.
#include <iostream>
#include <memory>
#include <utility>

#include "machine/Machine.h"
#include "machine/timeline/LiveReadings.h"
#include "monitor/hardware/KernelSensorPath.h"
#include "monitor/hardware/SensorPathChoice.h"
#include "monitor/metrics/MetricsExport.h"
#include "monitor/notify/mail/AlarmMail.h"
#include "monitor/program/DriverPathWiring.h"
#include "monitor/program/MachineChoice.h"
#include "monitor/program/RaidWiring.h"
#include "monitor/program/ServiceJournal.h"
#include "monitor/program/SessionSignals.h"
#include "monitor/shell/HistoryForm.h"
#include "monitor/shell/KRSetForm.h"
#include "monitor/shell/MainForm.h"
#include "platform/SystemServices.h"
#include "platform/app/Application.h"
#include "platform/hwmon/SensorMapping.h"
#include "platform/instance/NamedMutex.h"
#include "platform/ipc/WindowMessages.h"
#include "platform/power/SleepWatcher.h"
#include "platform/system/RunEnvironment.h"
#include "platform/ui/choice/BackendChoice.h"

namespace {

using namespace qmv;

constexpr const char kProgramTitle[] = "QMV ORVESTA";
constexpr const char kMutexName[] = "Global\\GQMV";
constexpr const char kAlreadyRunning[] = "QMV ORVESTA already in this or other user process!!";

// Exit statuses, as the manual page lists them: a start that cannot monitor
// ends with one of its own, so the service manager sees it failed.
constexpr int kExitStartFailed = 1;     // an error was shown (the settings not writable, ...)
constexpr int kExitBadEnvironment = 2;  // a bad QMV_* value or machine description
constexpr int kExitAlreadyRunning = 3;  // another monitor runs on this machine
constexpr int kExitCannotMonitor = 4;   // start-up stopped with its message (no sensors, ...)

// The session's end as the system announces it: may we close, then closed.
void endSession(monitor::TMainForm& form) {
    platform::WindowMessage query{platform::wm::QueryEndSession, 0, 0, 0};
    form.WndProc(query);
    platform::WindowMessage ended{platform::wm::EndSession, query.result != 0 ? 1u : 0u, 0, 0};
    form.WndProc(ended);
}

// Readings the machine takes from this computer's sensors but the kernel
// does not offer are absent for the run; one line at start names them.
void reportLiveReadingsWithoutValue(const machine::Machine& pc) {
    const std::string missing = machine::liveReadingsWithoutValue(pc.description());
    if (missing.empty()) return;
    std::cerr << kProgramTitle << ": " << platform::runvar::sysfsRoot() << " offers no value for "
              << missing << " of " << pc.description().file << "; the monitor shows \"--\" for them"
              << std::endl;
}

int runProgram(const platform::RunEnvironment& env) {
    monitor::ChosenMachine chosen =
        monitor::chooseMachine(env.machinePath, platform::realHost().programFolder());
    std::unique_ptr<machine::Machine> pc = std::move(chosen.pc);
    reportLiveReadingsWithoutValue(*pc);

    std::unique_ptr<platform::Clock> clock = env.makeClock();
    auto backend = platform::chooseBackend(env, kProgramTitle);
    platform::Application app(*clock, backend->events());
    app.setBackend(backend.get());

    // 1. One instance on the whole machine.
    platform::NamedMutex::Result mutexResult{};
    auto mutex = platform::NamedMutex::create(kMutexName, mutexResult);
    if (mutexResult == platform::NamedMutex::Result::AlreadyExists) {
        app.messageBox(kAlreadyRunning, kProgramTitle, platform::mb::Ok);
        return kExitAlreadyRunning;
    }

    // 2. The application runs hidden in the tray.
    app.title = kProgramTitle;

    monitor::StartupServices services{platform::realHost(), pc->os(), app};
    // The simulated PC's services and modules; the port-I/O library reaches the
    // machine through the bus its loader hands it.
    pc->attachClock(*clock);
    platform::DlModuleLoader modules(platform::realHost().programFolder());
    platform::SystemServices system{&pc->services(), &modules, &pc->registry(), &pc->com()};
    platform::setPortIoBus(pc->board().portIoDriver().bus());
    // The storage box's library reaches the box through this link.
    platform::setStorageBoxLink(pc->storageBox() != nullptr ? pc->storageBox()->link() : nullptr);
    services.system = &system;
    monitor::ProcessState state;
    monitor::AppSettings settings;
    monitor::LanguageTables tables;
    // Sensors through the port-I/O library.
    monitor::SensorPathChoice sensorPath(tables);
    monitor::StartupSteps steps;
    steps.simulatedReadings = chosen.simulated;
    sensorPath.fill(steps);
    // On this computer the kernel's sensors, read as they are.
    if (machine::readsThisComputer(pc->description())) {
        const platform::SensorMapping mapping = platform::SensorMapping::forThisComputer();
        for (const std::string& problem : mapping.problems) {
            std::cerr << kProgramTitle << ": " << problem << std::endl;
        }
        sensorPath.setKernelPath(std::make_unique<monitor::KernelSensorPath>(
            platform::MappedSensors(mapping, platform::runvar::sysfsRoot()), *clock));
    }
    // When neither port-I/O probe answers: the bus driver.
    monitor::DriverPathWiring driverPath(*pc, services, state, tables, sensorPath);
    driverPath.fill(steps);
    // Alarm and test mails go out on their own thread.
    monitor::MailCourier courier(app);
    // RAID controllers behind the machine's drives.
    monitor::RaidWiring raid(*pc, services, settings, tables, driverPath);
    raid.fill(steps);
    // The metrics file, written after each cycle once the main window exists.
    std::unique_ptr<monitor::MetricsExport> metrics;
    // Under the service manager: events for the journal.
    std::unique_ptr<monitor::ServiceJournal> journal;
    steps.cycleDone = [&metrics, &journal] {
        if (metrics) metrics->cycleDone();
        if (journal) journal->cycleDone();
    };
    platform::Form root(nullptr, "Application", "TApplication");

    try {
        // 3. The three windows, then the loop.
        auto& mainForm = root.make<monitor::TMainForm>(services, state, settings, tables, steps);
        monitor::AlarmMailer mailer(mainForm, settings, tables, state, mainForm.alarms(), app,
                                    courier);
        mailer.storageSystemFailed = [&raid] { return raid.storageSystemFailed(); };
        mainForm.cycle().hooks.sendMail = [&mailer](std::uint32_t alarmWord) {
            mailer.sendAlarmReport(alarmWord);
        };
        if (env.output == platform::LineOutput::Journal) {
            journal = std::make_unique<monitor::ServiceJournal>(std::cerr, mainForm,
                                                                mainForm.alarms(), settings);
            journal->started(pc->description().file, chosen.simulated);
        }
        if (!env.metricsFile.empty()) {
            metrics = std::make_unique<monitor::MetricsExport>(
                env.metricsFile, mainForm, settings, state, mainForm.alarms(), *clock,
                [&raid](std::array<int, monitor::kRaidDisks>& states) {
                    return raid.diskStates(states);
                });
        }
        // The session's end is heard before the tray icon appears, so a SIGTERM
        // in the rest of start-up takes the clean path too.
        monitor::SessionSignals signals(app.events(),
                                        [&] { app.post([&] { endSession(mainForm); }); });
        // The creation handler runs like any event handler: an error is shown and
        // the rest of the handler is skipped, the program goes on.
        app.handleEvent([&mainForm] { mainForm.FormCreate(); });
        app.mainForm = &mainForm;
        auto& setForm = root.make<monitor::TKRSetForm>(services, state, settings, tables, mainForm);
        setForm.sendTestMail = [&](const monitor::TestMailFields& mail) {
            monitor::MailTest(app, mail, courier);
        };
        auto& messageForm = root.make<monitor::TMessageForm>(settings, mainForm.alarms(), tables);
        messageForm.FormCreate();
        mainForm.MessageForm = &messageForm;
        mainForm.KRSetForm = &setForm;
        auto& historyForm =
            root.make<monitor::THistoryForm>(services, settings, mainForm.sessionSamples());
        mainForm.HistoryForm = &historyForm;

        platform::MessageReceiver messages(app.events(), [&](unsigned id) {
            app.post([&mainForm, id] {
                platform::WindowMessage m{id, 0, 0, 0};
                mainForm.WndProc(m);
            });
        });
        platform::DesktopEvents desktop;
        // The window manager's minimise reaches the window procedure as the
        // system command, which hides the main window to the tray.
        desktop.minimized = [&](platform::Form& form) {
            if (&form != &mainForm) return;
            app.post([&mainForm] {
                platform::WindowMessage m{platform::wm::SysCommand, platform::wm::ScMinimize, 0, 0};
                mainForm.WndProc(m);
            });
        };
        // The X server gone (the desktop session closed): a session end.
        desktop.displayLost = [&] { app.post([&] { endSession(mainForm); }); };
        // The tray icon's mouse messages arrive as the icon's callback message.
        desktop.trayMouse = [&](int mouseMessage) {
            app.post([&mainForm, mouseMessage] {
                platform::WindowMessage m{mainForm.iconNotifyMessage(), 0, mouseMessage, 0};
                mainForm.WndProc(m);
            });
        };
        backend->setDesktopEvents(std::move(desktop));
        // The system going to sleep and waking up, as power broadcasts.
        platform::SleepWatcher sleep(app.events(), [&](bool suspending) {
            const uintptr_t event =
                suspending ? platform::wm::PbtApmSuspend : platform::wm::PbtApmResumeSuspend;
            app.post([&mainForm, event] {
                platform::WindowMessage m{platform::wm::PowerBroadcast, event, 0, 0};
                mainForm.WndProc(m);
            });
        });
        platform::Timer stopTimer(nullptr, "StopTimer", 0, false);
        if (env.stopAfterMs) {
            stopTimer.setInterval(static_cast<uint32_t>(std::max<int64_t>(*env.stopAfterMs, 1)));
            stopTimer.setOnTimer([&](platform::Timer& t) {
                t.setEnabled(false);
                endSession(mainForm);
            });
            stopTimer.setEnabled(true);
        }
        app.run();
        if (journal) journal->stopped();
    } catch (const monitor::StartupAbort& abort) {
        return abort.exitCode != 0 ? abort.exitCode : kExitCannotMonitor;
    } catch (const std::exception& error) {
        app.showException(error);
        return kExitStartFailed;
    }
    return 0;
}

}  // namespace

int main() {
    qmv::platform::RunEnvironment env;
    try {
        env = qmv::platform::RunEnvironment::read();
        return runProgram(env);
    } catch (const qmv::machine::DescriptionError& error) {
        std::cerr << "QMV ORVESTA: " << error.what() << std::endl;
        return kExitBadEnvironment;
    } catch (const std::runtime_error& error) {
        std::cerr << "QMV ORVESTA: " << error.what() << std::endl;
        return kExitBadEnvironment;
    }
}
