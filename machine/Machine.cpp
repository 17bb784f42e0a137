#include "machine/Machine.h"

#include <cstdlib>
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
    description_.allowOnly(sections);
    storage_ = std::make_unique<Storage>(description_,
                                         Storage::defaultImageFolder(description_.file));
    board_ = std::make_unique<Board>(description_);
    stateFolder_ = ServiceDatabase::defaultStateFolder();
}

ServiceDatabase& Machine::services() {
    if (!services_) {
        services_ = std::make_unique<ServiceDatabase>(stateFolder_, board_->kernelDrivers());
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

std::unique_ptr<Machine> Machine::fromEnvironment() {
    const char* path = std::getenv("QMV_MACHINE");
    if (path != nullptr && *path != '\0') return load(path);
    return loadDefault();
}

}  // namespace qmv::machine
