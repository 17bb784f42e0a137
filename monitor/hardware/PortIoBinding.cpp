/*
 * Gets port I/O ready at start-up: starts the driver service where service control is available,
 * then loads the library and looks up its three entry points. Trouble with the service does not
 * stop it, whereas a missing library or entry point releases the library, shows a message and
 * returns false. On success the caller's PortIoLibrary holds both the module and the function
 * pointers taken from it.
 */
#include "monitor/hardware/PortIoBinding.h"

#include <string>

#include "monitor/hardware/RetryPattern.h"
#include "platform/SystemServices.h"
#include "platform/debug/DebugOutput.h"
#include "platform/ui/Types.h"

namespace qmv::monitor {

namespace {

namespace svc = platform::service;

// state.OsBitness picks the driver, and the one name serves as service name, display name and file
// name.
platform::ServiceConfig driverService(const ProcessState& state) {
    const std::string name =
        state.OsBitness == kOsBitness64 ? portio::kService64 : portio::kService32;
    platform::ServiceConfig config;
    config.name = name;
    config.displayName = name;
    config.binaryPath = std::string(portio::kDriverFolder) + name + ".sys";
    config.serviceType = svc::KernelDriver;
    config.startType = svc::SystemStart;
    config.errorControl = svc::ErrorNormal;
    return config;
}

// Leaves state alone on failure, a null service included, so the wait loop keeps the last known
// state.
bool queryState(platform::ServiceControl& control, platform::Service* service, uint32_t& state) {
    platform::ServiceStatusProcess status;
    if (service == nullptr || !service->queryStatus(status)) return false;
    (void)control;
    state = status.currentState;
    return true;
}

// Registers the driver service (or opens it when it exists), starts it and
// waits for it to run. Nothing here is fatal: the library load decides.
void startDriverService(platform::ServiceControl& control, platform::Clock& clock,
                        const ProcessState& state) {
    std::unique_ptr<platform::ServiceManager> manager;
    retryFor(clock, kRetryLimitMs, [&] { return (manager = control.openManager()) != nullptr; });

    const platform::ServiceConfig config = driverService(state);
    std::unique_ptr<platform::Service> service;
    // Creation is tried once; if it yields nothing, the service is opened under the same name,
    // with retries.
    if (manager) service = manager->create(config);
    if (!service) {
        retryFor(clock, kRetryLimitMs,
                 [&] { return manager && (service = manager->open(config.name)) != nullptr; });
    }
    if (service) service->start();

    uint32_t current = 0;
    if (!queryState(control, service.get(), current)) {
        platform::outputDebugString("QueryServiceStatusEx failed (" +
                                    std::to_string(control.lastError()) + ")\n");
    }
    const uint32_t start = clock.tickCount();
    // If the first query failed, current is still 0, which is not Running, so polling goes on
    // until a query sees Running or the limit passes. Running out of time is not reported.
    while (current != svc::Running && clock.tickCount() - start <= kRetryLimitMs) {
        clock.sleep(kRetryPauseMs);
        queryState(control, service.get(), current);
    }
}

// Proc is deduced from the library's field, so the symbol is cast to that field's own pointer
// type; proc is null after a failure.
template <typename Proc>
bool resolve(platform::Clock& clock, platform::Module& module, const char* name, Proc& proc) {
    return retryFor(clock, kRetryLimitMs, [&] {
        proc = reinterpret_cast<Proc>(module.symbol(name));
        return proc != nullptr;
    });
}

}  // namespace

bool bindPortIo(StartupServices& services, const ProcessState& state, const LanguageTables& tables,
                PortIoLibrary& library) {
    platform::Clock& clock = services.clock();
    // Lets go of the library before the box opens, and returns false so that each failing step can
    // return its result directly.
    auto refuse = [&](int message) {
        library.release();
        services.app.messageBox(tables.message(message), tables.title(kTitleWarning),
                                platform::mb::Ok);
        return false;
    };

    platform::SystemServices* system = services.system;
    if (system != nullptr && system->services != nullptr) {
        startDriverService(*system->services, clock, state);
    }

    if (system == nullptr || system->modules == nullptr) return refuse(portio::kMsgLibraryMissing);
    platform::ModuleLoader& loader = *system->modules;
    const bool loaded = retryFor(clock, kRetryLimitMs, [&] {
        // Stored in the caller's structure because the entry points are valid only while the
        // module stays loaded.
        return (library.module = loader.load(portio::kLibraryFile)) != nullptr;
    });
    if (!loaded) return refuse(portio::kMsgLibraryMissing);

    platform::Module& module = *library.module;
    if (!resolve(clock, module, portio::kInp32, library.Inp32)) {
        return refuse(portio::kMsgInp32Missing);
    }
    // These two share one message, and GetPhysLong is not looked up if Out32 fails.
    if (!resolve(clock, module, portio::kOut32, library.Out32) ||
        !resolve(clock, module, portio::kGetPhysLong, library.GetPhysLong)) {
        return refuse(portio::kMsgOtherEntryMissing);
    }
    return true;
}

}  // namespace qmv::monitor
