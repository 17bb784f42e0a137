// Zendrel's internals: the device extension, the routines the host families
// and the bit-banged buses share, and the entry points of each family.
#pragma once

#include "interface/ZendrelInterface.h"
#include "platform/kernel/Wdm.h"

namespace qmv::zendrel::driver {

using namespace qmv::kernel;

// The device object's extension, zero-filled by the system.
struct DRIVER_STATE {
    PCI_DEVICE_RECORD ChipsetBridge;
    PCI_DEVICE_RECORD IsaBridge;
    PCI_DEVICE_RECORD DisplayAdapter;
    PCI_DEVICE_RECORD SmbusController;
    // Bridge register values before the host enable changed them.
    ULONG SavedIntel;
    ULONG SavedNvidia;
    ULONG SavedVia;
    ULONG SavedSis;
    ULONG SavedAli;
    ULONG BusType;
    USHORT ParallelPortBase;
    ULONG SmbusBase;
    USHORT AuxWindowBase;
    USHORT DisplayWindowBase;
    SMBUS_REQUEST Request;
    RAW_REQUEST Raw;
    KDPC TimeoutDpc;
    KTIMER TimeoutTimer;
    volatile ULONG TimedOut;
};

// Class pairs of the PCI search.
struct PciClass {
    UCHAR base;
    UCHAR sub;
};
inline constexpr PciClass kPciBridge{0x06, 0x04};
inline constexpr PciClass kIsaBridge{0x06, 0x01};
inline constexpr PciClass kSmbusController{0x0C, 0x05};
inline constexpr PciClass kVgaDisplay{0x03, 0x00};

inline constexpr ULONG kTimedWaitMs = 2000;
inline constexpr ULONG kCountedWait = 65535;
inline constexpr ULONG kSisBusyWait = 4096;
inline constexpr ULONG kShortCountedWait = 1000;

// The driver's entry, and the image entry that binds the kernel's imports first.
NTSTATUS DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);
NTSTATUS ImageEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);

// Core routines (DriverMain.cpp).
void ArmTimeout(DRIVER_STATE* s, ULONG ms);
void Delay(ULONG ms);
// Fills r with the first function of class c whose vendor is the bus type's;
// false when there is none (r keeps its IDs, its location becomes 0/0/0).
bool FindPciFunction(PciClass c, ULONG busType, PCI_DEVICE_RECORD* r);
uint16_t VendorOfBusType(ULONG busType);
ULONG ReadConfig32(const PCI_DEVICE_RECORD& r, ULONG offset);
void WriteConfig32(const PCI_DEVICE_RECORD& r, ULONG offset, ULONG value);
UCHAR ReadConfig8(const PCI_DEVICE_RECORD& r, ULONG offset);
void WriteConfig8(const PCI_DEVICE_RECORD& r, ULONG offset, UCHAR value);

// Clipped block geometry: start index o and byte count n that stay inside
// the 256-byte arrays, whatever the request carried.
struct BlockSpan {
    ULONG start;
    ULONG count;
};
BlockSpan BlockReadSpan(const SMBUS_REQUEST& r);
BlockSpan BlockWriteSpan(const SMBUS_REQUEST& r);

// Host families (Hosts*.cpp): enable, base discovery, transfers.
NTSTATUS HostEnable(DRIVER_STATE* s);
bool BaseDiscovery(DRIVER_STATE* s);
void RestoreBridge(DRIVER_STATE* s);
NTSTATUS ChipsetRead(DRIVER_STATE* s);
NTSTATUS ChipsetWrite(DRIVER_STATE* s);

// Bit-banged buses (BitBang.cpp).
NTSTATUS FindDisplayWindow(DRIVER_STATE* s);
NTSTATUS BitBangRead(DRIVER_STATE* s);
NTSTATUS BitBangWrite(DRIVER_STATE* s);

}  // namespace qmv::zendrel::driver
