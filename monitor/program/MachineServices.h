// The chosen machine as the system the monitor runs on: the machine on the
// run's clock, its service manager, run-time modules, registry and component
// runtime behind the platform's interfaces, and the links through which the
// port-I/O library and the storage box's library reach it.
#pragma once

#include "machine/Machine.h"
#include "monitor/startup/StartupServices.h"
#include "platform/SystemServices.h"
#include "platform/app/Application.h"
#include "platform/modules/ModuleLoader.h"

namespace qmv::monitor {

class MachineServices {
  public:
    MachineServices(machine::Machine& pc, platform::Application& app);
    MachineServices(const MachineServices&) = delete;
    MachineServices& operator=(const MachineServices&) = delete;

    machine::Machine& pc() { return pc_; }
    StartupServices& services() { return services_; }

  private:
    machine::Machine& pc_;
    StartupServices services_;
    platform::DlModuleLoader modules_;
    platform::SystemServices system_;
};

}  // namespace qmv::monitor
