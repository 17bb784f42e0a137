/*
 * Joins the sensor paths, RAID monitoring, mail courier and cycle outputs into one set of start-up
 * steps. The constructor lets each wiring fill its part of the steps, in an order that also fixes
 * the order of release. The journal and the metrics export need the main window, so
 * addCycleOutputs() creates them later.
 */
#include "monitor/program/SubsystemWiring.h"

#include <array>
#include <iostream>

#include "machine/timeline/LiveReadings.h"
#include "monitor/hardware/KernelSensorPath.h"
#include "monitor/shell/MainForm.h"
#include "platform/hwmon/SensorMapping.h"
#include "platform/start/ProgramStart.h"

namespace qmv::monitor {

SubsystemWiring::SubsystemWiring(MachineServices& machine, bool simulatedReadings)
    : machine_(machine),
      sensorPath_(tables_),
      driverPath_(machine.pc(), machine.services(), state_, tables_, sensorPath_),
      courier_(machine.services().app),
      raid_(machine.pc(), machine.services(), settings_, tables_, driverPath_) {
    steps_.simulatedReadings = simulatedReadings;
    // Sensors through the port-I/O library; on this computer the kernel's,
    // read as they are; when neither port-I/O probe answers, the bus driver.
    // Each later step wraps the release of those before it.
    sensorPath_.fill(steps_);
    if (machine::readsThisComputer(machine.pc().description())) useThisComputersSensors();
    driverPath_.fill(steps_);
    // Filled last, so its release runs first: the RAID monitor, then the driver channel, then
    // whatever release was set before them.
    raid_.fill(steps_);
    steps_.cycleDone = [this] {
        // Both outputs are null until addCycleOutputs() creates them, and may stay so; cycles that
        // finish earlier write nothing.
        if (metrics_) metrics_->cycleDone();
        if (journal_) journal_->cycleDone();
    };
}

void SubsystemWiring::useThisComputersSensors() {
    const platform::SensorMapping mapping = platform::SensorMapping::forThisComputer();
    // Problems in the mapping are printed but do not stop the set-up; the kernel path is built
    // from the mapping all the same.
    for (const std::string& problem : mapping.problems) {
        platform::printProgramMessage(services().app.title, problem);
    }
    sensorPath_.setKernelPath(std::make_unique<KernelSensorPath>(
        platform::MappedSensors(mapping, platform::runvar::sysfsRoot()), services().clock()));
}

void SubsystemWiring::addCycleOutputs(const platform::RunEnvironment& env, TMainForm& mainForm) {
    if (env.output == platform::LineOutput::Journal) {
        journal_ =
            std::make_unique<ServiceJournal>(std::cerr, mainForm, mainForm.alarms(), settings_);
        // The start line is written here, ahead of any alarm line, because the journal gets its
        // first cycle only after this call.
        journal_->started(machine_.pc().description().file, steps_.simulatedReadings);
    }
    if (!env.metricsFile.empty()) {
        // Independent of the journal: a run can have either, both or neither. The callback asks
        // for the disk states when the export calls it, and its false result means the disks are
        // not being watched.
        metrics_ = std::make_unique<MetricsExport>(
            env.metricsFile, mainForm, settings_, state_, mainForm.alarms(), services().clock(),
            [this](std::array<int, kRaidDisks>& states) { return raid_.diskStates(states); });
    }
}

void SubsystemWiring::stopped() {
    if (journal_) journal_->stopped();
}

}  // namespace qmv::monitor
