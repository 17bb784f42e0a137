// The monitor's hardware through the port-I/O library, as start-up steps:
// bind the library, probe the chips, read the sensors for the monitor
// cycle, free the library on close. The bus-driver path plugs in through
// setDriverDetection and setDriverPath; on this computer the kernel's
// sensors take the chips' place (setKernelPath).
#pragma once

#include <memory>

#include "monitor/hardware/BankedChipAccess.h"
#include "monitor/hardware/ChipSelection.h"
#include "monitor/hardware/IsaMonitorAccess.h"
#include "monitor/hardware/KernelSensorPath.h"
#include "monitor/hardware/PortIoLibrary.h"
#include "monitor/hardware/SensorPath.h"
#include "monitor/hardware/SmbusPortHost.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/StartupSteps.h"

namespace qmv::monitor {

class SensorPathChoice {
  public:
    explicit SensorPathChoice(const LanguageTables& tables) : tables_(tables) {}

    // Steps bindPortIo, detectSensors, releaseHardware and readSensors.
    void fill(StartupSteps& steps);
    // Detection through the bus driver and the readers for its chip codes.
    void setDriverDetection(DriverChipDetection detect) { driverDetection_ = std::move(detect); }
    void setDriverPath(std::unique_ptr<SensorPath> path) { driverPath_ = std::move(path); }
    // This computer's kernel sensors: detection takes them instead of probing chips.
    void setKernelPath(std::unique_ptr<KernelSensorPath> path) { kernelPath_ = std::move(path); }

    PortIoLibrary& library() { return library_; }

    bool bind(StartupServices& services, ProcessState& state);
    bool detect(StartupServices& services, ProcessState& state);
    void release();
    // One group of readings; all NoSource before detection or after release.
    SensorReadings read(SensorGroup group);

  private:
    const LanguageTables& tables_;
    PortIoLibrary library_;
    DriverChipDetection driverDetection_;
    std::unique_ptr<SmbusPortHost> host_;
    std::unique_ptr<BankedChipAccess> banked_;
    std::unique_ptr<IsaMonitorAccess> isa_;
    std::unique_ptr<SensorPath> path_;
    std::unique_ptr<SensorPath> driverPath_;
    std::unique_ptr<KernelSensorPath> kernelPath_;
    SensorPath* chosen_ = nullptr;
};

}  // namespace qmv::monitor
