#include "monitor/program/MachineChoice.h"

#include <system_error>

#include "machine/timeline/Timeline.h"

namespace qmv::monitor {

namespace {

constexpr const char kHostMachine[] = "machines/host/machine.conf";

// Calls visit for every live timeline of the description until it says stop.
template <typename Visit>
bool anyLiveTimeline(const machine::MachineDescription& description, Visit visit) {
    for (const auto& section : description.sections) {
        for (const auto& entry : section.entries) {
            std::string error;
            const auto timeline = machine::Timeline::parse(entry.value, error);
            if (timeline && timeline->live() && visit(*timeline)) return true;
        }
    }
    return false;
}

}  // namespace

std::filesystem::path hostMachineFile(const std::filesystem::path& programFolder) {
    return programFolder / kHostMachine;
}

bool kernelOffersReadings(const machine::MachineDescription& host) {
    return anyLiveTimeline(host, [](const machine::Timeline& timeline) {
        return machine::Timeline::hasValue(timeline.at(0));
    });
}

bool readsThisComputer(const machine::MachineDescription& description) {
    return anyLiveTimeline(description, [](const machine::Timeline&) { return true; });
}

ChosenMachine chooseMachine(const std::string& machinePath,
                            const std::filesystem::path& programFolder) {
    ChosenMachine chosen;
    if (!machinePath.empty()) {
        chosen.pc = machine::Machine::load(machinePath);
    } else {
        // Without the host description beside the program: the simulated board.
        const std::filesystem::path host = hostMachineFile(programFolder);
        std::error_code error;
        if (std::filesystem::is_regular_file(host, error)) {
            auto description = machine::MachineDescription::load(host.string());
            if (kernelOffersReadings(description)) {
                chosen.pc = std::make_unique<machine::Machine>(std::move(description));
            }
        }
        if (!chosen.pc) chosen.pc = machine::Machine::loadDefault();
    }
    chosen.simulated = !readsThisComputer(chosen.pc->description());
    return chosen;
}

}  // namespace qmv::monitor
