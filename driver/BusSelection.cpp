// Bus selection: what each bus type needs, and the selection that finds the
// bus and sets it up (the chipset hosts through their family's descriptor).
#include <cstring>

#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

constexpr ULONG kParportInfoLength = 32;

// SelectBus tests Display by this kind but recognises a chipset bus by its host pointer, so a
// Chipset row needs a host and the other rows must keep nullptr.
enum class BusKind { Chipset, Display, Other };

struct BusRoute {
    ULONG type;
    USHORT vendor;  // of the functions the PCI search takes
    BusKind kind;
    const HostFamily* host;  // chipset buses only
};

// The parallel port needs no PCI function; a type not listed selects
// nothing and transacts nothing.
constexpr BusRoute kBusRoutes[] = {
    {BUS_INTEL_SMBUS, VENDOR_INTEL, BusKind::Chipset, &kIntelHost},
    {BUS_RESERVED_3, VENDOR_NVIDIA, BusKind::Other, nullptr},
    {BUS_ATI_DDC_60, VENDOR_ATI, BusKind::Display, nullptr},
    {BUS_ATI_DDC_64, VENDOR_ATI, BusKind::Display, nullptr},
    {BUS_ATI_DDC_68_6C, VENDOR_ATI, BusKind::Display, nullptr},
    {BUS_NVIDIA_SMBUS_1, VENDOR_NVIDIA, BusKind::Chipset, &kNvidiaHost},
    {BUS_NVIDIA_SMBUS_2, VENDOR_NVIDIA, BusKind::Chipset, &kNvidiaHost},
    {BUS_VIA_SMBUS, VENDOR_VIA, BusKind::Chipset, &kViaHost},
    {BUS_RESERVED_10, VENDOR_NVIDIA, BusKind::Other, nullptr},
    {BUS_ATI_SMBUS, VENDOR_ATI, BusKind::Chipset, &kAtiHost},
    {BUS_RESERVED_12, VENDOR_NVIDIA, BusKind::Other, nullptr},
    {BUS_SIS_SMBUS, VENDOR_SIS, BusKind::Chipset, &kSisHost},
    {BUS_ALI_SMBUS, VENDOR_ALI, BusKind::Chipset, &kAliHost},
    {BUS_AMD_SMBUS, VENDOR_AMD, BusKind::Chipset, &kAmdHost},
};

// Returns nullptr for a type without a row, the parallel port among them; each caller tests for
// that.
const BusRoute* RouteOf(ULONG busType) {
    for (const BusRoute& route : kBusRoutes) {
        if (route.type == busType) return &route;
    }
    return nullptr;
}

// Asks the parallel port's own driver for its register base, through a request that is waited for
// here because info, event and iosb all live on this stack frame.
NTSTATUS ParallelPortLookup(DRIVER_STATE* s) {
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, "\\Device\\ParallelPort0");
    FILE_OBJECT* file = nullptr;
    DEVICE_OBJECT* port = nullptr;
    // The reference is taken on the file object, and that keeps port valid. It is therefore
    // released only after the request has finished.
    NTSTATUS status = IoGetDeviceObjectPointer(&name, FILE_READ_ATTRIBUTES, &file, &port);
    if (!NT_SUCCESS(status)) return status;
    PARALLEL_PORT_INFORMATION info{};
    static_assert(sizeof info <= kParportInfoLength || sizeof(void*) == 4);
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, 0);
    IO_STATUS_BLOCK iosb;
    // The argument 1 makes this an internal device control, the kind drivers send to each other.
    IRP* irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_GET_PARALLEL_PORT_INFO, port, nullptr,
                                             0, &info, sizeof info, 1, &event, &iosb);
    if (irp == nullptr) {
        status = STATUS_UNSUCCESSFUL;
    } else {
        status = IoCallDriver(port, irp);
        // While the request is pending the returned status is not the outcome; the final one is in
        // iosb once the event is signalled.
        if (status == STATUS_PENDING) {
            KeWaitForSingleObject(&event, Executive, KernelMode, 0, nullptr);
            status = iosb.Status;
        }
    }
    ObDereferenceObject(file);
    // A failed lookup leaves the base of an earlier selection as it was.
    if (NT_SUCCESS(status)) s->ParallelPortBase = static_cast<USHORT>(info.OriginalController);
    return status;
}

}  // namespace

// 0 means that the type has no row.
uint16_t VendorOfBusType(ULONG busType) {
    const BusRoute* route = RouteOf(busType);
    return route != nullptr ? route->vendor : 0;
}

bool IsChipsetBus(ULONG busType) {
    return FamilyOfBus(busType) != nullptr;
}

bool IsDisplayBus(ULONG busType) {
    const BusRoute* route = RouteOf(busType);
    return route != nullptr && route->kind == BusKind::Display;
}

const HostFamily* FamilyOfBus(ULONG busType) {
    const BusRoute* route = RouteOf(busType);
    return route != nullptr ? route->host : nullptr;
}

// The type is stored before anything can fail, so it stays selected even when an error is
// returned. Later steps receive only the state and read the type from there, as the choice of GPIO
// register does.
NTSTATUS SelectBus(DRIVER_STATE* s, ULONG busType) {
    s->BusType = busType;
    if (busType == BUS_PARALLEL_PORT) return ParallelPortLookup(s);
    if (IsDisplayBus(busType)) {
        // Cleared first, so that a vendor of 0 after the search means nothing was found and not
        // that an earlier adapter is still recorded.
        std::memset(&s->DisplayAdapter, 0, sizeof s->DisplayAdapter);
        FindPciFunction(kVgaDisplay, busType, &s->DisplayAdapter);
        if (s->DisplayAdapter.VendorId == 0) return STATUS_NO_SUCH_DEVICE;
        return FindDisplayWindow(s);
    }
    // Reserved and unlisted types end here with success and no hardware set up.
    if (!IsChipsetBus(busType)) return STATUS_SUCCESS;
    std::memset(&s->ChipsetBridge, 0, sizeof s->ChipsetBridge);
    FindPciFunction(kPciBridge, busType, &s->ChipsetBridge);
    const USHORT vendor = s->ChipsetBridge.VendorId;
    // The bridge found must also be of the bus type's vendor: BUS_VIA_SMBUS with a bridge that is
    // not VENDOR_VIA gives STATUS_NO_SUCH_DEVICE.
    if (vendor == 0 || vendor != VendorOfBusType(busType)) return STATUS_NO_SUCH_DEVICE;
    return SetUpHost(s) ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

}  // namespace qmv::zendrel::driver
