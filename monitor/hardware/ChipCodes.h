// The chip codes start-up records in ChipCode: which sensor chip answered
// and so which readers the monitor uses (ChipCapabilities.h says what each has).
#pragma once

namespace qmv::monitor::chip {

inline constexpr int kNone = 0;            // only while detecting through the driver
inline constexpr int kBankedSmbus = 0x50;  // banked chip on the SMBus host at 0xF040
inline constexpr int kIsaMonitor = 0xC1;   // ISA monitor at 0x295 / 0x296
inline constexpr int kDriver0410 = 0x5C;   // driver path, identification 0x0410
inline constexpr int kDriver0707 = 0x98;   // driver path, identification 0x0707
inline constexpr int kDriver0902 = 0x97;   // driver path, identification 0x0902
// This computer's kernel sensors; outside a byte, so no bus address or
// identification is ever taken for it.
inline constexpr int kKernelSensors = 0x100;

}  // namespace qmv::monitor::chip
