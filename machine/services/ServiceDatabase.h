// The simulated system's service control manager. Services are kept as one
// small file each in <state folder>/services, so that a service created by
// one run is still installed (and still running) in the next, as on the
// system the programs were made for. Starting a kernel-driver service loads
// the driver whose image file the binary path names; an image the machine
// does not have fails to start with "file not found".
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "machine/services/KernelDriver.h"
#include "platform/services/ServiceControl.h"

namespace qmv::machine {

class ServiceDatabase final : public platform::ServiceControl {
  public:
    // Drivers are keyed by image file name in lower case ("inpoutx64.sys").
    ServiceDatabase(std::filesystem::path stateFolder,
                    std::map<std::string, KernelDriver*> drivers);

    std::unique_ptr<platform::ServiceManager> openManager() override;
    uint32_t lastError() const override { return lastError_; }

    // The default state folder: QMV_MACHINE_STATE, else the XDG state home's
    // "qmv-orvesta/machine", else "machine" in the user's private temporary
    // folder (throws std::runtime_error when there is none).
    static std::filesystem::path defaultStateFolder();

    struct Record {
        platform::ServiceConfig config;
        uint32_t state = platform::service::Stopped;
    };
    std::optional<Record> find(const std::string& name) const;
    // A service the machine comes with, as described; replaces a kept one.
    void install(const Record& record) { save(record); }

  private:
    friend class SimulatedService;
    friend class SimulatedServiceManager;

    std::filesystem::path fileOf(const std::string& name) const;
    void save(const Record& record) const;
    KernelDriver* driverFor(const Record& record) const;
    bool fail(uint32_t error) {
        lastError_ = error;
        return false;
    }

    std::filesystem::path folder_;
    std::map<std::string, KernelDriver*> drivers_;
    uint32_t lastError_ = 0;
};

}  // namespace qmv::machine
