// The simulated system's component runtime: its security initialisation
// fails for a while after start when the description says so, and the
// management service answers queries for Win32_Service objects by name from
// the machine's service database.
//
//   [com]
//   security-fails-for = 30   # seconds; -1: always
//   management = yes          # no: every query fails
#pragma once

#include <functional>

#include "machine/description/MachineDescription.h"
#include "machine/services/ServiceDatabase.h"
#include "machine/timeline/SimulatedTime.h"
#include "platform/com/ComRuntime.h"

namespace qmv::machine {

class SimulatedCom final : public platform::ComRuntime {
  public:
    SimulatedCom(const MachineDescription& description, const SimulatedTime& time,
                 std::function<ServiceDatabase&()> services);

    bool initialize() override;
    bool initializeSecurity() override;
    void uninitialize() override;
    std::optional<std::vector<platform::ManagementObject>> query(const std::string& wql) override;

  private:
    const SimulatedTime& time_;
    std::function<ServiceDatabase&()> services_;
    int64_t securityFailsForMs_ = 0;
    bool management_ = true;
    int initialized_ = 0;
};

}  // namespace qmv::machine
