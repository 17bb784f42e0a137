// The monitor's subsystems wired to the chosen machine: the process state,
// the settings and language tables the windows fill, the start-up and cycle
// steps of the sensor paths (the port-I/O library, this computer's kernel
// sensors, the bus driver) and of RAID, the mail thread, and what follows
// each cycle once the main window exists (the journal's events, the metrics
// file).
#pragma once

#include <memory>

#include "monitor/hardware/SensorPathChoice.h"
#include "monitor/metrics/MetricsExport.h"
#include "monitor/notify/mail/MailCourier.h"
#include "monitor/program/DriverPathWiring.h"
#include "monitor/program/MachineServices.h"
#include "monitor/program/RaidWiring.h"
#include "monitor/program/ServiceJournal.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/ProcessState.h"
#include "monitor/startup/StartupSteps.h"
#include "platform/system/RunEnvironment.h"

namespace qmv::monitor {

class TMainForm;

class SubsystemWiring {
  public:
    // simulatedReadings: the machine is a simulated board, not this computer.
    SubsystemWiring(MachineServices& machine, bool simulatedReadings);
    SubsystemWiring(const SubsystemWiring&) = delete;
    SubsystemWiring& operator=(const SubsystemWiring&) = delete;

    StartupServices& services() { return machine_.services(); }
    ProcessState& state() { return state_; }
    AppSettings& settings() { return settings_; }
    LanguageTables& tables() { return tables_; }
    StartupSteps& steps() { return steps_; }
    MailCourier& courier() { return courier_; }
    RaidWiring& raid() { return raid_; }

    // Once the main window exists, what follows each of its cycles: the
    // journal's events under the service manager, the metrics file when one
    // is named.
    void addCycleOutputs(const platform::RunEnvironment& env, TMainForm& mainForm);
    // The loop has ended: the journal's last event.
    void stopped();

  private:
    void useThisComputersSensors();

    // Made in this order, and undone the other way: each part reaches only
    // those above it.
    MachineServices& machine_;
    ProcessState state_;
    AppSettings settings_;
    LanguageTables tables_;
    SensorPathChoice sensorPath_;
    StartupSteps steps_;
    DriverPathWiring driverPath_;
    MailCourier courier_;
    RaidWiring raid_;
    std::unique_ptr<MetricsExport> metrics_;
    std::unique_ptr<ServiceJournal> journal_;
};

}  // namespace qmv::monitor
