/*
 * Answers the component runtime's calls from the description and the simulated clock. Security
 * initialisation depends on elapsed simulated time alone, and queries fetch the service database
 * through a function at each call.
 */
#include "machine/os/SimulatedCom.h"

#include "machine/os/CaselessNames.h"

namespace qmv::machine {

namespace {

// The one query form the management service understands here.
constexpr const char kServiceQuery[] = "select * from win32_service where name='";

const char* stateText(uint32_t state) {
    switch (state) {
        case platform::service::Running:
            return "Running";
        case platform::service::StartPending:
            return "Start Pending";
        case platform::service::StopPending:
            return "Stop Pending";
        default:
            return "Stopped";
    }
}

}  // namespace

SimulatedCom::SimulatedCom(const MachineDescription& description, const SimulatedTime& time,
                           std::function<ServiceDatabase&()> services)
    : time_(time), services_(std::move(services)) {
    if (const auto* s = description.single("com")) {
        s->allowOnly({"security-fails-for", "management"});
        const int64_t seconds = s->integer("security-fails-for", 0, -1, 7 * 24 * 3600);
        // Seconds become milliseconds, so 30 is kept as 30000; -1 stays as the mark for never
        // succeeding.
        securityFailsForMs_ = seconds < 0 ? -1 : seconds * 1000;
        management_ = s->boolean("management", true);
    }
}

bool SimulatedCom::initialize() {
    ++initialized_;
    return true;
}

bool SimulatedCom::initializeSecurity() {
    return securityFailsForMs_ >= 0 && time_.nowMs() >= securityFailsForMs_;
}

void SimulatedCom::uninitialize() {
    if (initialized_ > 0) --initialized_;
}

// No value means the query failed; an empty list means it was understood but no such service was
// found.
std::optional<std::vector<platform::ManagementObject>> SimulatedCom::query(const std::string& wql) {
    const std::string q = lowerCase(wql);
    const size_t prefix = sizeof kServiceQuery - 1;
    // The length test keeps the opening quote of the name from also passing as the closing one.
    if (!management_ || q.rfind(kServiceQuery, 0) != 0 || q.size() < prefix + 1 || q.back() != '\'')
        return std::nullopt;
    // The name is cut from the original text, not the lowered copy, so its case is preserved;
    // lowering byte by byte keeps the positions equal.
    const std::string name = wql.substr(prefix, wql.size() - prefix - 1);
    std::vector<platform::ManagementObject> objects;
    if (auto record = services_().find(name)) {
        objects.push_back({{"Name", record->config.name}, {"State", stateText(record->state)}});
    }
    return objects;
}

}  // namespace qmv::machine
