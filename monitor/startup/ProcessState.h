// Start-up results shared by the whole program.
#pragma once

#include <cstdint>

namespace qmv::monitor {

inline constexpr int kOsGeneration2000ToServer2003 = 52;
inline constexpr int kOsGenerationVista = 60;
inline constexpr int kOsGenerationWindows7 = 61;
inline constexpr uint8_t kOsBitness32 = 0x20;
inline constexpr uint8_t kOsBitness64 = 0x40;

struct ProcessState {
    int OsGeneration = 0;
    uint8_t OsBitness = kOsBitness32;
    int ChipCode = 0;
    // Readings this computer's kernel did not offer at start, one bit per
    // item: shown "--", no alarm, no dialog row. 0 on the chips.
    std::uint16_t AbsentReadings = 0;
    uint8_t RaidKind = 0;  // 0 none, 1 storage box, 2 RAID controller
    // Why RAID monitoring is off for this run (a message number), 0 while it is on.
    int RaidStatusMessage = 0;
    bool ExitRequested = false;
    bool SessionEnding = false;
};

}  // namespace qmv::monitor
