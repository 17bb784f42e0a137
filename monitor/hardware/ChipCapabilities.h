// What each sensor chip offers, in one table read by the readers, the main
// window, the settings dialog and the settings file: which readings it has,
// which of them alarm, which dialog rows are open, whether it keeps a 5 V
// window, and the register map of the driver-path chips.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "monitor/engine/AlarmState.h"

namespace qmv::monitor {

// A set of items, one bit per Item.
using ItemSet = std::uint16_t;

constexpr ItemSet itemBit(Item item) {
    return static_cast<ItemSet>(1u << static_cast<unsigned>(item));
}

constexpr ItemSet itemSet(std::initializer_list<Item> items) {
    ItemSet set = 0;
    for (const Item item : items) set = static_cast<ItemSet>(set | itemBit(item));
    return set;
}

inline constexpr ItemSet kAllItems = static_cast<ItemSet>((1u << kItemCount) - 1);

constexpr ItemSet allBut(std::initializer_list<Item> items) {
    return static_cast<ItemSet>(kAllItems & ~itemSet(items));
}

constexpr bool has(ItemSet set, Item item) {
    return (set & itemBit(item)) != 0;
}

// Which readers serve the chip.
enum class ReaderKind : std::uint8_t { BankedSmbus, IsaMonitor, BusDriver, Kernel };

// Register numbers of the driver-path chips' readings; 0 where the chip has
// no such register.
struct DriverRegisterMap {
    std::uint8_t local = 0;
    std::uint8_t cpu = 0;
    std::uint8_t sys = 0;
    std::uint8_t fan1High = 0;
    std::uint8_t fan1Low = 0;
    std::uint8_t fan2High = 0;
    std::uint8_t fan2Low = 0;
    std::uint8_t volt3_3 = 0;
    std::uint8_t volt12 = 0;
    std::uint8_t vcore = 0;
};

struct ChipCapabilities {
    int chipCode;
    ReaderKind readers;
    // Items whose label shows the reading; the others show "--".
    ItemSet shown;
    // Items the cycle evaluates for alarms (while their label shows a reading).
    ItemSet alarmed;
    // Settings-dialog rows open for editing.
    ItemSet dialogRows;
    // The settings file and the dialog keep the 5 V window.
    bool fiveVoltWindow;
    // A fan counted at or below 500 rpm reads as standing still.
    bool slowFanFloor;
    // A fan or voltage whose read fails shows "Err" and alarms; otherwise it
    // keeps its last value, as the chips have no error display for them.
    bool failedReadShown;
    // Items whose labels the cycle leaves as they are (a code no entry knows: its fans).
    ItemSet untouched;
    // Driver-path boards whose voltages the ISA monitor gives.
    bool voltagesFromIsa;
    DriverRegisterMap registers;
};

// The chip's entry; a code without one gets the entry for an unknown chip.
const ChipCapabilities& chipCapabilities(int chipCode);

}  // namespace qmv::monitor
