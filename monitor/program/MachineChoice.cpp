/*
 * Decides which machine description a run loads and whether its readings count as simulated. A
 * non-empty path is loaded directly; otherwise the host description is tried before the default
 * board.
 */
#include "monitor/program/MachineChoice.h"

#include <system_error>

#include "machine/timeline/LiveReadings.h"
#include "platform/hwmon/SensorMapping.h"

namespace qmv::monitor {

namespace {

constexpr const char kHostMachine[] = "machines/host/machine.conf";

}  // namespace

std::filesystem::path hostMachineFile(const std::filesystem::path& programFolder) {
    return programFolder / kHostMachine;
}

ChosenMachine chooseMachine(const std::string& machinePath,
                            const std::filesystem::path& programFolder) {
    ChosenMachine chosen;
    if (!machinePath.empty()) {
        chosen.pc = machine::Machine::load(machinePath);
    } else {
        // Without the host description beside the program: the simulated board.
        const std::filesystem::path host = hostMachineFile(programFolder);
        // With the error code, a failing file check does not throw and simply counts as no host
        // file.
        std::error_code error;
        if (std::filesystem::is_regular_file(host, error) &&
            platform::thisComputerHasMappedReading()) {
            chosen.pc = machine::Machine::load(host.string());
        }
        if (!chosen.pc) chosen.pc = machine::Machine::loadDefault();
    }
    // Judged from the loaded description, not the branch taken, so a file named by path can count
    // as this computer too.
    chosen.simulated = !machine::readsThisComputer(chosen.pc->description());
    return chosen;
}

}  // namespace qmv::monitor
