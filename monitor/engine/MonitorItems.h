// The monitored items: where each shows its reading, which settings govern
// it, which messages describe its alarms and which bits it owns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "monitor/engine/AlarmState.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/settings/AppSettings.h"

namespace qmv::monitor {

inline constexpr int kNoMessage = 0;

struct ItemInfo {
    Item item;
    platform::Label* TMainFormDesign::*label;
    bool AppSettings::*alarmEnable;
    int highMessage;
    int lowMessage;
    int errorMessage;  // temperatures only
    int highBit;
    int lowBit;
};

// Temperatures and fans: whole-number limits with a tolerance for release.
struct CountedItem {
    ItemInfo info;
    std::int32_t AppSettings::*max;
    std::int32_t AppSettings::*min;
    std::int32_t AppSettings::*tolerance;
};

// Voltages: limits kept as text, no tolerance, no latches.
struct VoltageItem {
    ItemInfo info;
    std::string AppSettings::*max;
    std::string AppSettings::*min;
};

// In cycle order.
std::span<const CountedItem> temperatureItems();
std::span<const CountedItem> fanItems();
std::span<const VoltageItem> voltageItems();

// Whether the chip has a local temperature sensor (the 0x5C chip; on this
// computer, when the mapping has one); the other readers give it as 0 and
// the cycle raises no alarm for it.
inline bool hasLocalSensor(int chipCode) {
    return has(chipCapabilities(chipCode).alarmed, Item::Local);
}

inline int itemIndex(Item item) {
    return static_cast<int>(item);
}

// Label colours are font colours.
inline void setFontColor(platform::Control& control, platform::Color colour) {
    platform::Font font = control.font();
    if (font.color == colour) return;
    font.color = colour;
    control.setFont(font);
}

}  // namespace qmv::monitor
