/*
 * Builds the bus-driver sensor path and hooks it into the shared path choice and the start-up
 * steps. The constructor puts the driver kernel on the run's clock, registers its device, and
 * packs what the path needs into a context, partly as callbacks. The finished path's detection and
 * readers then go to the path choice. fill() puts closing the channel in front of the release step
 * set before it.
 */
#include "monitor/program/DriverPathWiring.h"

#include "platform/ui/Types.h"

namespace qmv::monitor {

DriverPathWiring::DriverPathWiring(machine::Machine& pc, StartupServices& services,
                                   ProcessState& state, const LanguageTables& tables,
                                   SensorPathChoice& sensorPath)
    : sensorPath_(sensorPath) {
    pc.driverKernel().attachClock(services.clock());
    devices_.add(pc.driverKernel().kernel());
    platform::Application& app = services.app;

    DriverPathContext context;
    // The services know the system folder only once they exist.
    context.system = {
        &pc.services(), &devices_, services.programFolder(), pc.driverKernel().systemDirectory(),
        [&app](const std::string& text) { app.messageBox(text, app.title, platform::mb::Ok); }};
    context.clock = &services.clock();
    // Both callbacks look into the state when called, so they see values stored there after this
    // constructor ran.
    context.osGeneration = [&state] { return state.OsGeneration; };
    context.osBitness = [&state] { return state.OsBitness; };
    // A start-up failure: captioned as the other start-up messages.
    context.showNoChipMessage = [&app, &tables] {
        app.messageBox(tables.message(kNoChipMessage), tables.title(kTitleWarning),
                       platform::mb::Ok);
    };
    context.isaReaders = [this]() -> IsaMonitorReaders* {
        // Built on the first call and kept, so later calls return the same readers; the access
        // object comes first because the readers are constructed on it.
        if (!isaReaders_) {
            isaAccess_ = std::make_unique<IsaMonitorAccess>(sensorPath_.library());
            isaReaders_ = std::make_unique<IsaMonitorReaders>(*isaAccess_, sensorPath_.library());
        }
        return isaReaders_.get();
    };
    driverPath_ = std::make_unique<DriverSensorPath>(std::move(context));
    sensorPath_.setDriverDetection(driverPath_->detection());
    sensorPath_.setDriverPath(driverPath_->readers());
}

void DriverPathWiring::fill(StartupSteps& steps) {
    auto release = std::move(steps.releaseHardware);
    steps.releaseHardware = [this, release](ProcessState& state) {
        if (DriverChannel* channel = driverPath_->channel()) channel->close();
        // The step taken over may be empty, and calling an empty std::function would throw.
        if (release) release(state);
    };
}

}  // namespace qmv::monitor
