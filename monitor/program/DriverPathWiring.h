// Connects the bus-driver sensor path to the simulated machine: the device
// namespace the driver's device lives in, the system folders, the messages
// the path shows and the ISA monitor readers for the boards that take their
// voltages from it.
#pragma once

#include <memory>

#include "machine/Machine.h"
#include "monitor/driverpath/DriverSensorPath.h"
#include "monitor/hardware/IsaMonitorAccess.h"
#include "monitor/hardware/IsaMonitorReaders.h"
#include "monitor/hardware/SensorPathChoice.h"
#include "monitor/startup/StartupSteps.h"
#include "platform/devices/Device.h"

namespace qmv::monitor {

class DriverPathWiring {
  public:
    DriverPathWiring(machine::Machine& pc, StartupServices& services, ProcessState& state,
                     const LanguageTables& tables, SensorPathChoice& sensorPath);

    // Adds closing the driver handle to the release step.
    void fill(StartupSteps& steps);
    // The open driver channel once the driver path was taken, else null.
    DriverChannel* channel() { return driverPath_->channel(); }

  private:
    SensorPathChoice& sensorPath_;
    platform::DeviceRegistry devices_;
    std::unique_ptr<IsaMonitorAccess> isaAccess_;
    std::unique_ptr<IsaMonitorReaders> isaReaders_;
    std::unique_ptr<DriverSensorPath> driverPath_;
};

}  // namespace qmv::monitor
