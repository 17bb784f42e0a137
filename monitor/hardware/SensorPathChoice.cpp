/*
 * Settles on one source of sensor readings at start-up and serves later reads from it through
 * chosen_. fill hands start-up four lambdas that hold this object's address, so the object must
 * outlive the steps and must not move. detect sets chosen_, read uses it and release clears it;
 * probing chips goes through library_, so bind has to run first on that route.
 */
#include "monitor/hardware/SensorPathChoice.h"

#include "monitor/hardware/BankedChipReaders.h"
#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/hardware/ChipCodes.h"
#include "monitor/hardware/IsaMonitorReaders.h"
#include "monitor/hardware/PortIoBinding.h"

namespace qmv::monitor {

void SensorPathChoice::fill(StartupSteps& steps) {
    steps.bindPortIo = [this](StartupServices& s, ProcessState& st) { return bind(s, st); };
    steps.detectSensors = [this](StartupServices& s, ProcessState& st) { return detect(s, st); };
    steps.releaseHardware = [this](ProcessState&) { release(); };
    steps.readSensors = [this](int, SensorGroup group) { return read(group); };
}

bool SensorPathChoice::bind(StartupServices& services, ProcessState& state) {
    return bindPortIo(services, state, tables_, library_);
}

bool SensorPathChoice::detect(StartupServices& services, ProcessState& state) {
    // With a kernel path set, no port is touched. Whatever it does not detect is what remains of
    // kAllItems and is recorded as absent.
    if (kernelPath_) {
        state.ChipCode = chip::kKernelSensors;
        state.AbsentReadings = static_cast<ItemSet>(kAllItems & ~kernelPath_->detect());
        chosen_ = kernelPath_.get();
        return true;
    }
    host_ = std::make_unique<SmbusPortHost>(library_, services.clock());
    banked_ = std::make_unique<BankedChipAccess>(*host_, static_cast<uint8_t>(chip::kBankedSmbus));
    isa_ = std::make_unique<IsaMonitorAccess>(library_);
    if (!selectSensorChip(*banked_, *isa_, driverDetection_, state.ChipCode)) {
        library_.release();
        return false;
    }
    switch (chipCapabilities(state.ChipCode).readers) {
        case ReaderKind::BankedSmbus:
            path_ = std::make_unique<BankedChipReaders>(*banked_);
            chosen_ = path_.get();
            break;
        case ReaderKind::IsaMonitor:
            path_ = std::make_unique<IsaMonitorReaders>(*isa_, library_);
            chosen_ = path_.get();
            break;
        case ReaderKind::BusDriver:
        case ReaderKind::Kernel:
            // Both kinds use the path given to setDriverPath; without one, chosen_ becomes null
            // and read returns default readings.
            chosen_ = driverPath_.get();
            break;
    }
    return true;
}

void SensorPathChoice::release() {
    // Cleared first, so read stops reaching a path before the library is freed.
    chosen_ = nullptr;
    library_.release();
}

SensorReadings SensorPathChoice::read(SensorGroup group) {
    return chosen_ != nullptr ? chosen_->read(group) : SensorReadings{};
}

}  // namespace qmv::monitor
