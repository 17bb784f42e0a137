/*
 * Runs the service calls against one text file per service. A manager checks names and hands out
 * service objects that hold only a name; each call on them reads the record afresh through find,
 * and a change goes back through save, so several handles to one service agree. The database also
 * matches records to drivers and keeps the last error. Success does not clear that error, so it is
 * meaningful only right after a failed call. The database has to outlive its managers and
 * services.
 */
#include "machine/services/ServiceDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "machine/os/CaselessNames.h"
#include "platform/files/AtomicFile.h"
#include "platform/system/Host.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/RunEnvironment.h"

namespace qmv::machine {

namespace svc = platform::service;

namespace {

// Service names become file names: letters, digits, '-', '_' and '.' only.
bool validName(const std::string& name) {
    // Refusing a leading dot rules out "." and "..", and no slash is allowed either, so the file
    // stays inside the services folder.
    return !name.empty() && name.size() <= 256 && name[0] != '.' &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_' || c == '.';
           });
}

// Only the file name counts, not the folder: "C:\Drivers\InpOutx64.sys" gives "inpoutx64.sys", the
// form the drivers are keyed by.
std::string imageName(const std::string& binaryPath) {
    const auto slash = binaryPath.find_last_of("\\/");
    return lowerCase(slash == std::string::npos ? binaryPath : binaryPath.substr(slash + 1));
}

}  // namespace

class SimulatedService final : public platform::Service {
  public:
    SimulatedService(ServiceDatabase& db, std::string name) : db_(db), name_(std::move(name)) {}

    bool start() override {
        auto record = db_.find(name_);
        if (!record) return db_.fail(svc::ErrorServiceDoesNotExist);
        if (record->state == svc::Running) return db_.fail(svc::ErrorServiceAlreadyRunning);
        KernelDriver* driver = db_.driverFor(*record);
        if (driver == nullptr) return db_.fail(svc::ErrorFileNotFound);
        // The driver is loaded before the new state is saved, so a failed load leaves the record
        // stopped.
        if (const uint32_t error = driver->load(record->config.binaryPath); error != 0) {
            return db_.fail(error);
        }
        record->state = svc::Running;
        db_.save(*record);
        return true;
    }

    bool stop() override {
        auto record = db_.find(name_);
        if (!record) return db_.fail(svc::ErrorServiceDoesNotExist);
        if (record->state != svc::Running) return db_.fail(svc::ErrorServiceNotActive);
        // A service whose driver the machine does not have is still marked as stopped.
        if (KernelDriver* driver = db_.driverFor(*record)) driver->unload();
        record->state = svc::Stopped;
        db_.save(*record);
        return true;
    }

    bool remove() override {
        auto record = db_.find(name_);
        if (!record) return db_.fail(svc::ErrorServiceDoesNotExist);
        // A running service need not be stopped first: its driver is unloaded here, found through
        // the record read above.
        if (record->state == svc::Running) {
            if (KernelDriver* driver = db_.driverFor(*record)) driver->unload();
        }
        std::error_code ec;
        std::filesystem::remove(db_.fileOf(name_), ec);
        return true;
    }

    bool queryStatus(platform::ServiceStatusProcess& status) override {
        auto record = db_.find(name_);
        if (!record) return db_.fail(svc::ErrorServiceDoesNotExist);
        // Clears the fields for which the record has no value.
        status = {};
        status.serviceType = record->config.serviceType;
        status.currentState = record->state;
        return true;
    }

  private:
    ServiceDatabase& db_;
    std::string name_;
};

class SimulatedServiceManager final : public platform::ServiceManager {
  public:
    explicit SimulatedServiceManager(ServiceDatabase& db) : db_(db) {}

    std::unique_ptr<platform::Service> create(const platform::ServiceConfig& config) override {
        if (!validName(config.name)) {
            db_.fail(svc::ErrorInvalidName);
            return nullptr;
        }
        // A name that differs only in case from an existing one counts as taken, because fileOf
        // folds it to the same file.
        if (db_.find(config.name)) {
            db_.fail(svc::ErrorServiceExists);
            return nullptr;
        }
        db_.save({config, svc::Stopped});
        return std::make_unique<SimulatedService>(db_, config.name);
    }

    std::unique_ptr<platform::Service> open(const std::string& name) override {
        // An invalid name can belong to no service, so it is reported as a missing one, while
        // create reports it as invalid.
        if (!validName(name) || !db_.find(name)) {
            db_.fail(svc::ErrorServiceDoesNotExist);
            return nullptr;
        }
        return std::make_unique<SimulatedService>(db_, name);
    }

  private:
    ServiceDatabase& db_;
};

// The driver pointers are not owned, and load is called on them right here, so the drivers have to
// exist before the database and outlive it.
ServiceDatabase::ServiceDatabase(std::filesystem::path stateFolder,
                                 std::map<std::string, KernelDriver*> drivers)
    : folder_(std::move(stateFolder) / "services"), drivers_(std::move(drivers)) {
    // The system comes up with the drivers of its running services loaded.
    std::error_code ec;
    // If the folder does not exist yet, the error goes to ec and the loop body does not run.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        if (entry.path().extension() != ".service") continue;
        auto record = find(entry.path().stem().string());
        if (!record || record->state != svc::Running) continue;
        KernelDriver* driver = driverFor(*record);
        if (driver == nullptr || driver->load(record->config.binaryPath) != 0) {
            // A driver that cannot load does not come up with the system.
            record->state = svc::Stopped;
            save(*record);
        }
    }
}

std::filesystem::path ServiceDatabase::defaultStateFolder() {
    // An empty setting counts as none and falls through to the next choice.
    if (std::string s = platform::runvar::machineStateFolder(); !s.empty()) return s;
    std::filesystem::path home = platform::realHost().stateHome();
    if (!home.empty()) return home / "qmv-orvesta" / "machine";
    // No HOME either: a folder of the user's own, never one others can write.
    const std::filesystem::path own = platform::privateTempFolder("qmv-orvesta");
    if (own.empty()) throw std::runtime_error("no private folder for the machine's state");
    return own / "machine";
}

std::unique_ptr<platform::ServiceManager> ServiceDatabase::openManager() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // Whatever kept the folder from being made is reported as access denied.
    if (ec) {
        lastError_ = svc::ErrorAccessDenied;
        return nullptr;
    }
    return std::make_unique<SimulatedServiceManager>(*this);
}

// Names that differ only in case share one file. The name is not checked here; find, create and
// open do that with validName.
std::filesystem::path ServiceDatabase::fileOf(const std::string& name) const {
    return folder_ / (lowerCase(name) + ".service");
}

// Reads leniently: a line without '=' is skipped, a repeated field keeps its last value and a
// missing number becomes 0. The result is nullopt for an invalid name or a file that cannot be
// opened.
std::optional<ServiceDatabase::Record> ServiceDatabase::find(const std::string& name) const {
    if (!validName(name)) return std::nullopt;
    std::ifstream in(fileOf(name));
    if (!in) return std::nullopt;
    Record r;
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        // Only the first '=' splits the line, so a binary path may contain more of them.
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    auto number = [&](const char* key) {
        return static_cast<uint32_t>(std::strtoul(fields[key].c_str(), nullptr, 10));
    };
    // The file name has lost the case of the service name; the field restores it as it was given
    // at creation.
    r.config.name = fields["name"].empty() ? name : fields["name"];
    r.config.displayName = fields["display"];
    r.config.binaryPath = fields["binary"];
    r.config.serviceType = number("type");
    r.config.startType = number("start");
    r.config.errorControl = number("error-control");
    // Any state other than running is read as stopped, so no state in between survives.
    r.state = number("state") == svc::Running ? svc::Running : svc::Stopped;
    return r;
}

void ServiceDatabase::save(const Record& r) const {
    std::error_code ec;
    // install may come here before openManager has made the folder.
    std::filesystem::create_directories(folder_, ec);
    std::ostringstream out;
    out << "name=" << r.config.name << "\ndisplay=" << r.config.displayName
        << "\nbinary=" << r.config.binaryPath << "\ntype=" << r.config.serviceType
        << "\nstart=" << r.config.startType << "\nerror-control=" << r.config.errorControl
        << "\nstate=" << r.state << "\n";
    platform::writeFileAtomically(fileOf(r.config.name), out.str());
}

KernelDriver* ServiceDatabase::driverFor(const Record& record) const {
    // A service of another type has no driver, so starting it fails with "file not found".
    if (record.config.serviceType != svc::KernelDriver) return nullptr;
    const auto it = drivers_.find(imageName(record.config.binaryPath));
    return it == drivers_.end() ? nullptr : it->second;
}

}  // namespace qmv::machine
