// One chipset family's SMBus host as a descriptor: how selection switches it
// on in the ISA bridge, where its I/O base comes from, whether the bridge is
// put back, and the routines that run its transfers. Each family's file
// (Host<Family>.cpp) holds its register table, its routines and its
// descriptor; HostSetup.cpp runs them.
#pragma once

#include <span>

#include "driver/HostAccess.h"

namespace qmv::zendrel::driver {

// Matches every ISA bridge of the family (no device has this ID).
inline constexpr USHORT kEveryIsaBridge = 0xFFFF;

// The change one ISA bridge needs in the enable register: value & keep | set.
struct EnableChange {
    USHORT isaDevice;
    ULONG keep;
    ULONG set;
};

// The ISA bridge register that holds the host's enable.
struct BridgeEnable {
    ULONG (*reg)(USHORT isaDevice);
    ULONG DRIVER_STATE::*saved;  // its value before the change
    std::span<const EnableChange> changes;
    bool restored;  // IOCTL_RESTORE_BRIDGE writes the saved value back
};

struct HostFamily {
    USHORT vendor;
    const BridgeEnable* enable;  // nullptr: the host is not enabled
    // Records the records it searched and SmbusBase; false when the
    // function holding the base is missing.
    bool (*findBase)(DRIVER_STATE* s);
    bool baseIsIoRegister;  // bit 0 of the recorded base is the I/O space flag
    NTSTATUS (*read)(Host h);
    NTSTATUS (*write)(Host h);
};

extern const HostFamily kIntelHost;
extern const HostFamily kNvidiaHost;
extern const HostFamily kViaHost;
extern const HostFamily kAtiHost;
extern const HostFamily kSisHost;
extern const HostFamily kAliHost;
extern const HostFamily kAmdHost;

// The family whose chipset bus is selected and whose bridge was found.
const HostFamily* SelectedHost(const DRIVER_STATE* s);
// The family a chipset bus type drives; nullptr for the other bus types.
const HostFamily* FamilyOfBus(ULONG busType);

// The search of the selected bus type's vendor into a record emptied first.
inline bool FindFunction(PciClass c, DRIVER_STATE* s, PCI_DEVICE_RECORD* r) {
    return FindPciFunctionAfresh(c, s->BusType, r);
}

inline USHORT ReadConfig16(const PCI_DEVICE_RECORD& r, ULONG offset) {
    return static_cast<USHORT>(ReadConfig32(r, offset));
}

// The ICH-style register set's transfers (HostIch.cpp), which the Intel, VIA
// and ATI hosts share, and the SCH-style ones (HostSch.cpp).
NTSTATUS IchRead(Host h, Wait w, bool initialDelay);
NTSTATUS IchWrite(Host h, Wait w);
NTSTATUS SchRead(Host h);
NTSTATUS SchWrite(Host h);

}  // namespace qmv::zendrel::driver
