#include "machine/Machine.h"

#include <filesystem>

namespace qmv::machine {

namespace {
constexpr const char kDescriptionFileName[] = "machine.conf";
}

Machine::Machine(MachineDescription description)
    : description_(std::move(description)), os_(description_) {
    std::vector<std::string> sections = {"os"};
    // Hardware and services of the simulated PC.
    sections.insert(sections.end(), Board::kSections.begin(), Board::kSections.end());
    sections.insert(sections.end(), kStorageSections.begin(), kStorageSections.end());
    // Chipset SMBus hosts and the kernel for the bus driver.
    sections.insert(sections.end(), Chipset::kSections.begin(), Chipset::kSections.end());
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
}

ServiceDatabase& Machine::services() {
    if (!services_) {
        auto drivers = board_->kernelDrivers();
        // The bus driver's image lives in the simulated system's driver folder.
        driverKernel_->setWindowsFolder(stateFolder_ / "windows");
        drivers[DriverKernel::kImageFile] = &driverKernel_->zendrelService();
        services_ = std::make_unique<ServiceDatabase>(stateFolder_, std::move(drivers));
    }
    return *services_;
}

std::unique_ptr<Machine> Machine::load(const std::string& path) {
    std::filesystem::path file(path);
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
