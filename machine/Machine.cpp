/*
 * Assembles the simulated PC from a parsed description and wires its parts to each other. The
 * constructor checks the section names, then builds storage, board and chipset, and after them the
 * parts that borrow the board's clock, ports and registers. The service database is left out of
 * that sequence: services() creates it on first use, so the state folder can still be changed
 * after construction. load(), loadDefault() and forRun() only choose the description and hand it
 * to the same constructor.
 */
#include "machine/Machine.h"

#include <filesystem>

namespace qmv::machine {

namespace {
constexpr const char kDescriptionFileName[] = "machine.conf";
constexpr uint32_t kOwnProcessService = 0x10;
// What the status indicator was told, in the state folder.
constexpr const char kIndicatorRecord[] = "status-indicator.log";
constexpr uint32_t kAutoStart = 0x2;
}  // namespace

Machine::Machine(MachineDescription description)
    : description_(std::move(description)), os_(description_) {
    std::vector<std::string> sections = {"os"};
    // Hardware and services of the simulated PC.
    sections.insert(sections.end(), Board::kSections.begin(), Board::kSections.end());
    sections.insert(sections.end(), kStorageSections.begin(), kStorageSections.end());
    // Chipset SMBus hosts and the kernel for the bus driver.
    sections.insert(sections.end(), Chipset::kSections.begin(), Chipset::kSections.end());
    sections.insert(sections.end(),
                    {"registry", "com", "service", "storage-box", "status-indicator"});
    // The list has to name every section that a part reads, since this check covers the whole
    // description before storage, board or chipset is built.
    description_.allowOnly(sections);
    storage_ =
        std::make_unique<Storage>(description_, Storage::defaultImageFolder(description_.file));
    board_ = std::make_unique<Board>(description_);
    // Chipset SMBus hosts and the kernel for the bus driver.
    chipset_ = std::make_unique<Chipset>(description_, board_->ports(), board_->pci(),
                                         board_->msrs(), board_->time());
    driverKernel_ = std::make_unique<DriverKernel>(
        board_->ports(), board_->pci(), board_->msrs(), std::nullopt,
        os_.nativeSystemInfo().processorArchitecture == platform::os::ArchitectureAmd64);
    stateFolder_ = ServiceDatabase::defaultStateFolder();
    registry_ = std::make_unique<SimulatedRegistry>(description_);
    // COM gets a callback instead of the database itself, because calling services() here would
    // create it in the default state folder before setStateFolder() can be used.
    com_ = std::make_unique<SimulatedCom>(description_, board_->time(),
                                          [this]() -> ServiceDatabase& { return services(); });
    if (const auto* s = description_.single("storage-box")) {
        storageBox_ = std::make_unique<StorageBox>(*s, board_->time());
    }
    if (const auto* s = description_.single("status-indicator")) {
        s->allowOnly({"address", "signature"});
        const auto address = static_cast<uint8_t>(s->integer("address", 0x9E, 0, 0xFE));
        // The default 0x9E is even, so an odd value can only come from a written entry and find()
        // has one to point at.
        if ((address & 1) != 0) s->fail(*s->find("address"), "an SMBus address is even");
        if (!chipset_->present()) s->fail("needs a [chipset] to sit on");
        statusIndicator_ =
            std::make_unique<StatusIndicator>(board_->time(), s->text("signature", "QMV1"));
        statusIndicator_->setRecordFile((stateFolder_ / kIndicatorRecord).string());
        if (!chipset_->smbus().attach(address, *statusIndicator_)) {
            s->fail("another chip answers at that address");
        }
    }
    // Taken last, once board and chipset have both been handed the PCI space, because a reset goes
    // back to what is kept here.
    board_->pci().keepAsPowerOn();
}

void Machine::reset() {
    board_->reset();
    chipset_->reset();
}

void Machine::setStateFolder(std::filesystem::path folder) {
    stateFolder_ = std::move(folder);
    // The indicator has its own record path, so it has to be told too. A service database that
    // already exists is not rebuilt for the new folder.
    if (statusIndicator_)
        statusIndicator_->setRecordFile((stateFolder_ / kIndicatorRecord).string());
}

ServiceDatabase& Machine::services() {
    if (!services_) {
        auto drivers = board_->kernelDrivers();
        // The bus driver's image lives in the simulated system's driver folder.
        driverKernel_->setWindowsFolder(stateFolder_ / "windows");
        drivers[DriverKernel::kImageFile] = &driverKernel_->zendrelService();
        services_ = std::make_unique<ServiceDatabase>(stateFolder_, std::move(drivers));
        // installDescribedServices() writes through services_, so the database has to exist by
        // now; the enclosing test keeps this to the first call.
        installDescribedServices();
    }
    return *services_;
}

// [service NAME] sections: services the system comes with, user-mode
// programs in the state the description gives.
void Machine::installDescribedServices() {
    for (const auto* s : description_.all("service")) {
        s->allowOnly({"state", "binary", "display"});
        if (s->argument.empty()) s->fail("needs the service's name: [service NAME]");
        ServiceDatabase::Record r;
        r.config.name = s->argument;
        r.config.displayName = s->text("display", s->argument);
        r.config.binaryPath = s->text("binary", "C:\\Program Files\\" + s->argument);
        r.config.serviceType = kOwnProcessService;
        r.config.startType = kAutoStart;
        // choice() yields the position in the list, so 1 is "running", which is also what a
        // section without a state gets.
        r.state = s->choice("state", {"stopped", "running"}, 1) == 1 ? platform::service::Running
                                                                     : platform::service::Stopped;
        services_->install(r);
    }
}

std::unique_ptr<Machine> Machine::load(const std::string& path) {
    std::filesystem::path file(path);
    // A path that does not exist is not a directory, so it goes on unchanged to
    // MachineDescription::load().
    if (std::filesystem::is_directory(file)) file /= kDescriptionFileName;
    return std::make_unique<Machine>(MachineDescription::load(file.string()));
}

std::unique_ptr<Machine> Machine::loadDefault() {
    return std::make_unique<Machine>(
        MachineDescription::parse(kDefaultMachineText, "machines/default/machine.conf"));
}

std::unique_ptr<Machine> Machine::forRun(const std::string& path) {
    return path.empty() ? loadDefault() : load(path);
}

}  // namespace qmv::machine
