// Message numbers of the RAID tab, the disk alarms and the start-up
// failures, and the fixed texts the disk states are compared with.
#pragma once

namespace qmv::monitor::raid_msg {

inline constexpr int RebuildPrefix = 76;  // "%s %d%%"
inline constexpr int StatePrefix = 77;    // "%s %s"
inline constexpr int Normal = 78;
inline constexpr int Rebuilding = 79;
inline constexpr int Unplugged = 80;
inline constexpr int SingleDisk = 81;
// Message-line texts: disk 0 state s is 81 + s, disk 1 state s is 89 + s.
inline constexpr int Disk0StateBase = 81;
inline constexpr int Disk1StateBase = 89;
inline constexpr int PluggedInAgain = 111;
inline constexpr int VerifyingRebuild = 112;
inline constexpr int NewDrive = 113;
inline constexpr int WrongSlot = 114;
inline constexpr int Mismatch = 115;
inline constexpr int Busted = 116;
inline constexpr int OtherStatus = 117;
inline constexpr int ComSecurityFailed = 121;
inline constexpr int SdkNotOpened = 122;
inline constexpr int NoController = 123;
inline constexpr int StateBroken = 127;
inline constexpr int StateDegraded = 128;

}  // namespace qmv::monitor::raid_msg

namespace qmv::monitor {

// A disk cell the controller's error event wrote; compared as it stands.
inline constexpr char kDiskErrorText[] = "Error";

}  // namespace qmv::monitor
