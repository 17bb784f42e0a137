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

// Standard configuration header registers the hosts keep their bases in.
namespace pci {
inline constexpr ULONG kBar1 = 0x14;
inline constexpr ULONG kBar4 = 0x20;
inline constexpr ULONG kBar5 = 0x24;
// Bit 0 of an I/O base register marks I/O space; it is no address bit.
inline constexpr ULONG kIoSpaceFlag = 0x1;
}  // namespace pci

inline constexpr ULONG kTimedWaitMs = 2000;
inline constexpr ULONG kCountedWait = 65535;
inline constexpr ULONG kSisBusyWait = 4096;
inline constexpr ULONG kShortCountedWait = 1000;

// The driver's entry, and the image entry that binds the kernel's imports first.
NTSTATUS DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);
NTSTATUS ImageEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);

// The timeout timer's deferred routine, arming it, and the delay (Timing.cpp).
void TimeoutDpc(KDPC* dpc, void* context, void* argument1, void* argument2);
void ArmTimeout(DRIVER_STATE* s, ULONG ms);
void Delay(ULONG ms);

// The PCI search and configuration access (PciSearch.cpp).
// Fills r with the first function of class c whose vendor is the bus type's;
// false when there is none (r keeps its IDs, its location becomes 0/0/0).
bool FindPciFunction(PciClass c, ULONG busType, PCI_DEVICE_RECORD* r);
// The same search into a record emptied first, so that a stale vendor from an
// earlier selection never passes for a found function.
bool FindPciFunctionAfresh(PciClass c, ULONG busType, PCI_DEVICE_RECORD* r);
ULONG ReadConfig32(const PCI_DEVICE_RECORD& r, ULONG offset);
void WriteConfig32(const PCI_DEVICE_RECORD& r, ULONG offset, ULONG value);
UCHAR ReadConfig8(const PCI_DEVICE_RECORD& r, ULONG offset);
void WriteConfig8(const PCI_DEVICE_RECORD& r, ULONG offset, UCHAR value);

// Bus selection (BusSelection.cpp): the bus types, what each needs, and the
// selection that finds and sets up the bus.
uint16_t VendorOfBusType(ULONG busType);
bool IsChipsetBus(ULONG busType);
bool IsDisplayBus(ULONG busType);
NTSTATUS SelectBus(DRIVER_STATE* s, ULONG busType);

// One SMBus request block run against the selected bus (RequestEngine.cpp).
NTSTATUS RequestEngine(DRIVER_STATE* s);

// Clipped block geometry: start index o and byte count n that stay inside
// the 256-byte arrays, whatever the request carried.
struct BlockSpan {
    ULONG start;
    ULONG count;
};
BlockSpan BlockReadSpan(const SMBUS_REQUEST& r);
BlockSpan BlockWriteSpan(const SMBUS_REQUEST& r);

// The chipset hosts through their family's descriptor (HostSetup.cpp).
// Enable, base discovery and its alignment; false when the base was not found.
bool SetUpHost(DRIVER_STATE* s);
void RestoreBridge(DRIVER_STATE* s);
NTSTATUS ChipsetRead(DRIVER_STATE* s);
NTSTATUS ChipsetWrite(DRIVER_STATE* s);
// The NVIDIA auxiliary window (HostNvidia.cpp): whether its codes are
// answered, and one double-word read or write through it.
bool AuxWindowAnswered(const DRIVER_STATE* s);
void AuxWindowAccess(DRIVER_STATE* s, bool read, RAW_REQUEST& raw);

// Bit-banged buses (BitBang.cpp).
NTSTATUS FindDisplayWindow(DRIVER_STATE* s);
NTSTATUS BitBangRead(DRIVER_STATE* s);
NTSTATUS BitBangWrite(DRIVER_STATE* s);

}  // namespace qmv::zendrel::driver
