// The service control manager as the programs use it: a manager handle that
// creates or opens services, and service handles that start, stop, delete
// and report status. Failures set the last error code, read with
// lastError() as the system's error query would give it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qmv::platform {

namespace service {
inline constexpr uint32_t KernelDriver = 0x1;
inline constexpr uint32_t SystemStart = 0x1;
inline constexpr uint32_t DemandStart = 0x3;
inline constexpr uint32_t ErrorNormal = 0x1;

inline constexpr uint32_t Stopped = 1;
inline constexpr uint32_t StartPending = 2;
inline constexpr uint32_t StopPending = 3;
inline constexpr uint32_t Running = 4;

inline constexpr uint32_t ErrorFileNotFound = 2;
inline constexpr uint32_t ErrorAccessDenied = 5;
inline constexpr uint32_t ErrorInvalidName = 123;
inline constexpr uint32_t ErrorBadExeFormat = 193;
inline constexpr uint32_t ErrorServiceAlreadyRunning = 1056;
inline constexpr uint32_t ErrorServiceDoesNotExist = 1060;
inline constexpr uint32_t ErrorServiceNotActive = 1062;
inline constexpr uint32_t ErrorServiceExists = 1073;
}  // namespace service

struct ServiceConfig {
    std::string name;
    std::string displayName;
    std::string binaryPath;
    uint32_t serviceType = service::KernelDriver;
    uint32_t startType = service::DemandStart;
    uint32_t errorControl = service::ErrorNormal;
};

// The 36-byte process status record of the status query.
struct ServiceStatusProcess {
    uint32_t serviceType = 0;
    uint32_t currentState = 0;
    uint32_t controlsAccepted = 0;
    uint32_t win32ExitCode = 0;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;
    uint32_t processId = 0;
    uint32_t serviceFlags = 0;
};
static_assert(sizeof(ServiceStatusProcess) == 36);

class Service {
  public:
    virtual ~Service() = default;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    // Deletes the service once its handles are gone (at once here).
    virtual bool remove() = 0;
    virtual bool queryStatus(ServiceStatusProcess& status) = 0;
};

class ServiceManager {
  public:
    virtual ~ServiceManager() = default;
    // Null when the service exists already or the configuration is refused.
    virtual std::unique_ptr<Service> create(const ServiceConfig& config) = 0;
    virtual std::unique_ptr<Service> open(const std::string& name) = 0;
};

class ServiceControl {
  public:
    virtual ~ServiceControl() = default;
    // Null when the manager cannot be reached.
    virtual std::unique_ptr<ServiceManager> openManager() = 0;
    virtual uint32_t lastError() const = 0;
};

}  // namespace qmv::platform
