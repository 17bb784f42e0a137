// Alarm state kept between monitor cycles: the raised alarms as bits, the
// debounce counters and latches of every item, and what the popup window
// and the tray icon read.
#pragma once

#include <array>
#include <cstdint>

namespace qmv::monitor {

// Bits of AlarmWord: a high and a low bit per item, then the two RAID disks.
namespace alarm_bit {
inline constexpr int LocalHigh = 0;
inline constexpr int LocalLow = 1;
inline constexpr int CpuHigh = 2;
inline constexpr int CpuLow = 3;
inline constexpr int SysHigh = 4;
inline constexpr int SysLow = 5;
inline constexpr int Fan1High = 6;
inline constexpr int Fan1Low = 7;
inline constexpr int Fan2High = 8;
inline constexpr int Fan2Low = 9;
inline constexpr int V33High = 10;
inline constexpr int V33Low = 11;
inline constexpr int V12High = 12;
inline constexpr int V12Low = 13;
inline constexpr int VcoreHigh = 14;
inline constexpr int VcoreLow = 15;
inline constexpr int V5High = 16;
inline constexpr int V5Low = 17;
inline constexpr int RaidDisk0 = 18;
inline constexpr int RaidDisk1 = 19;
}  // namespace alarm_bit

// Items in cycle order; temperatures and fans come first because only they
// have latches.
enum class Item : std::uint8_t { Local, Cpu, Sys, Fan1, Fan2, V33, V12, Vcore, V5 };
inline constexpr int kItemCount = 9;
inline constexpr int kLatchedItemCount = 5;

inline constexpr int kInitialPopupFontSize = 12;

struct AlarmState {
    std::uint32_t AlarmWord = 0;
    std::array<int, kItemCount> DebounceCount{};
    std::array<bool, kLatchedItemCount> HighLatch{};
    std::array<bool, kLatchedItemCount> LowLatch{};
    bool AlarmRaised = false;
    bool MailRequested = false;
    int PopupFontSize = kInitialPopupFontSize;
    bool BlinkPhase = false;

    bool bit(int n) const { return (AlarmWord >> n) & 1u; }
    void setBit(int n) { AlarmWord |= 1u << n; }
    void clearBit(int n) { AlarmWord &= ~(1u << n); }
};

}  // namespace qmv::monitor
