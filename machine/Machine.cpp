#include "machine/Machine.h"

#include <cstdlib>
#include <filesystem>

namespace qmv::machine {

namespace {
constexpr const char kDescriptionFileName[] = "machine.conf";
}

Machine::Machine(MachineDescription description)
    : description_(std::move(description)), os_(description_) {
    description_.allowOnly({"os"});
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
