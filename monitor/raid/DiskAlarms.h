// The alarm evaluation of the two RAID disks: the status cells of the grid
// become a disk state per backend, the disk's AlarmWord bit and its text on
// the message line; the alarm channels fire once per change of state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "monitor/engine/MonitorCycle.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/settings/MessageTables.h"

namespace qmv::monitor {

// The values of RaidKind that have a backend.
enum class RaidBackend : std::uint8_t { SteelVine = 1, Jmb = 2 };

inline constexpr int kRaidDisks = 2;
inline constexpr int kLastDiskState = 8;

struct DiskAlarmState {
    int current = 0;   // 0 normal, 1 to 8 from the status cell
    int reported = 0;  // the state the channels last fired for
};

class DiskAlarms {
  public:
    DiskAlarms(TMainFormDesign& form, const LanguageTables& tables);

    // Disk 0, then disk 1.
    void evaluate(RaidBackend backend, MonitorCycle& cycle);
    const DiskAlarmState& state(RaidBackend backend, int disk) const {
        return states_[index(backend)][static_cast<std::size_t>(disk)];
    }

  private:
    static std::size_t index(RaidBackend backend) {
        return backend == RaidBackend::SteelVine ? 0 : 1;
    }
    void evaluateDisk(RaidBackend backend, int disk, MonitorCycle& cycle);
    bool isHealthy(const std::string& cell) const;
    // The cell text that stands for a state on this backend.
    std::string cellText(RaidBackend backend, int state) const;

    TMainFormDesign& form_;
    const LanguageTables& tables_;
    std::array<std::array<DiskAlarmState, kRaidDisks>, 2> states_{};
};

}  // namespace qmv::monitor
