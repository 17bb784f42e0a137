// Zendrel's core: entry and unload, create / close / device control, the
// request engine, bus selection with its PCI search, the timeout timer and
// the delay routine.
#include <cstring>

#include "driver/Zendrel.h"

namespace qmv::zendrel::driver {

namespace {

constexpr USHORT kAbsentVendor = 0xFFFF;
constexpr ULONG kPciBuses = 255;
constexpr ULONG kPciDevices = 32;
constexpr ULONG kPciFunctions = 8;
constexpr ULONG kConfigSubclass = 0x0A;
constexpr ULONG kConfigBaseClass = 0x0B;
constexpr ULONG kStallsPerMs = 20;
constexpr ULONG kStallUs = 50;
constexpr ULONG kReadAllBlockStep = 14;
constexpr ULONG kReadAllBlockCount = 15;
constexpr ULONG kReadAllLastOffset = 252;
constexpr ULONG kParportInfoLength = 32;

DRIVER_STATE* StateOf(DEVICE_OBJECT* device) {
    return static_cast<DRIVER_STATE*>(device->DeviceExtension);
}

NTSTATUS CompleteRequest(IRP* irp, NTSTATUS status, ULONG_PTR bytes) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = bytes;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

void TimeoutDpc(KDPC*, void* context, void*, void*) {
    static_cast<DRIVER_STATE*>(context)->TimedOut = 1;
}

bool IsChipsetBus(ULONG t) {
    return t == BUS_INTEL_SMBUS || t == BUS_NVIDIA_SMBUS_1 || t == BUS_NVIDIA_SMBUS_2 ||
           t == BUS_VIA_SMBUS || t == BUS_ATI_SMBUS || t == BUS_SIS_SMBUS || t == BUS_ALI_SMBUS ||
           t == BUS_AMD_SMBUS;
}

bool IsDisplayBus(ULONG t) {
    return t == BUS_ATI_DDC_60 || t == BUS_ATI_DDC_64 || t == BUS_ATI_DDC_68_6C;
}

NTSTATUS ReadDispatch(DRIVER_STATE* s) {
    if (IsChipsetBus(s->BusType)) return ChipsetRead(s);
    if (s->BusType == BUS_PARALLEL_PORT || IsDisplayBus(s->BusType)) return BitBangRead(s);
    return STATUS_UNSUCCESSFUL;
}

NTSTATUS WriteDispatch(DRIVER_STATE* s) {
    if (IsChipsetBus(s->BusType)) return ChipsetWrite(s);
    if (s->BusType == BUS_PARALLEL_PORT || IsDisplayBus(s->BusType)) return BitBangWrite(s);
    return STATUS_UNSUCCESSFUL;
}

void SetCommand(SMBUS_REQUEST& r, USHORT command) {
    r.Command = static_cast<UCHAR>(command);
    r.Reserved0 = static_cast<UCHAR>(command >> 8);
}

NTSTATUS RequestEngine(DRIVER_STATE* s) {
    SMBUS_REQUEST& r = s->Request;
    switch (r.Operation) {
        case OP_READ_ALL:
            r.Operation = OP_READ_BYTE;
            for (ULONG i = 0; i < kRegisterCount; ++i) {
                SetCommand(r, static_cast<USHORT>(i));
                if (!NT_SUCCESS(ReadDispatch(s))) return STATUS_UNSUCCESSFUL;
                r.Image[i] = static_cast<UCHAR>(r.Result);
            }
            return STATUS_SUCCESS;
        case OP_READ_BYTE:
        case OP_READ_WORD:
            return ReadDispatch(s);
        case OP_WRITE_BYTE:
            WriteDispatch(s);
            r.Operation = OP_READ_BYTE;
            return ReadDispatch(s);
        case OP_WRITE_WORD:
            WriteDispatch(s);
            r.Operation = OP_READ_WORD;
            return ReadDispatch(s);
        case OP_BLOCK_READ: {
            const NTSTATUS status = ReadDispatch(s);
            // The copy covers what the read may have filled, never past the arrays.
            if (r.Offset < kRegisterCount) {
                ULONG n = r.ReadCount == 0 ? 0 : r.ReadCount - 1;
                if (n > kRegisterCount - r.Offset)
                    n = static_cast<ULONG>(kRegisterCount - r.Offset);
                std::memcpy(&r.Image[r.Offset], &r.Buffer[r.Offset], n);
            }
            return status;
        }
        case OP_BLOCK_WRITE:
            return WriteDispatch(s);
        case OP_READ_ALL_BLOCKS:
            r.Operation = OP_BLOCK_READ;
            r.ReadCount = kReadAllBlockCount;
            for (ULONG offset = 0; offset <= kReadAllLastOffset; offset += kReadAllBlockStep) {
                r.Offset = offset;
                if (!NT_SUCCESS(ReadDispatch(s))) return STATUS_UNSUCCESSFUL;
            }
            std::memcpy(r.Image, r.Buffer, kRegisterCount);
            return STATUS_SUCCESS;
        default:
            return STATUS_INVALID_DEVICE_REQUEST;
    }
}

NTSTATUS ParallelPortLookup(DRIVER_STATE* s) {
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, "\\Device\\ParallelPort0");
    FILE_OBJECT* file = nullptr;
    DEVICE_OBJECT* port = nullptr;
    NTSTATUS status = IoGetDeviceObjectPointer(&name, FILE_READ_ATTRIBUTES, &file, &port);
    if (!NT_SUCCESS(status)) return status;
    PARALLEL_PORT_INFORMATION info{};
    static_assert(sizeof info <= kParportInfoLength || sizeof(void*) == 4);
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, 0);
    IO_STATUS_BLOCK iosb;
    IRP* irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_GET_PARALLEL_PORT_INFO, port, nullptr,
                                             0, &info, sizeof info, 1, &event, &iosb);
    if (irp == nullptr) {
        status = STATUS_UNSUCCESSFUL;
    } else {
        status = IoCallDriver(port, irp);
        if (status == STATUS_PENDING) {
            KeWaitForSingleObject(&event, Executive, KernelMode, 0, nullptr);
            status = iosb.Status;
        }
    }
    ObDereferenceObject(file);
    if (NT_SUCCESS(status)) s->ParallelPortBase = static_cast<USHORT>(info.OriginalController);
    return status;
}

NTSTATUS SelectBus(DRIVER_STATE* s, ULONG busType) {
    s->BusType = busType;
    if (busType == BUS_PARALLEL_PORT) return ParallelPortLookup(s);
    if (IsDisplayBus(busType)) {
        std::memset(&s->DisplayAdapter, 0, sizeof s->DisplayAdapter);
        FindPciFunction(kVgaDisplay, busType, &s->DisplayAdapter);
        if (s->DisplayAdapter.VendorId == 0) return STATUS_NO_SUCH_DEVICE;
        return FindDisplayWindow(s);
    }
    if (!IsChipsetBus(busType)) return STATUS_SUCCESS;
    std::memset(&s->ChipsetBridge, 0, sizeof s->ChipsetBridge);
    FindPciFunction(kPciBridge, busType, &s->ChipsetBridge);
    const USHORT vendor = s->ChipsetBridge.VendorId;
    if (vendor == 0 || vendor != VendorOfBusType(busType)) return STATUS_NO_SUCH_DEVICE;
    HostEnable(s);
    if (!BaseDiscovery(s)) return STATUS_UNSUCCESSFUL;
    if (vendor == VENDOR_INTEL || vendor == VENDOR_NVIDIA || vendor == VENDOR_VIA ||
        vendor == VENDOR_SIS || vendor == VENDOR_ATI) {
        s->SmbusBase &= ~1u;
    }
    return STATUS_SUCCESS;
}

bool AuxWindowAnswered(const DRIVER_STATE* s) {
    // The window exists only where bus selection recorded it.
    const PCI_DEVICE_RECORD& c = s->SmbusController;
    return s->ChipsetBridge.VendorId == VENDOR_NVIDIA && c.VendorId == VENDOR_NVIDIA &&
           (c.DeviceId == 0x005C || c.DeviceId == 0x003D) && s->AuxWindowBase != 0;
}

NTSTATUS DeviceControl(DRIVER_STATE* s, IRP* irp) {
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG code = stack->DeviceIoControl.IoControlCode;
    const ULONG in = stack->DeviceIoControl.InputBufferLength;
    const ULONG out = stack->DeviceIoControl.OutputBufferLength;
    void* buffer = irp->AssociatedIrp.SystemBuffer;
    auto record = [&](const PCI_DEVICE_RECORD& r) {
        if (out != sizeof r) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
        std::memcpy(buffer, &r, sizeof r);
        return CompleteRequest(irp, STATUS_SUCCESS, sizeof r);
    };
    auto word = [&](USHORT value) {
        if (out < sizeof value) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
        std::memcpy(buffer, &value, sizeof value);
        return CompleteRequest(irp, STATUS_SUCCESS, sizeof value);
    };
    const bool rawSized = in == sizeof(RAW_REQUEST) && out == sizeof(RAW_REQUEST);
    RAW_REQUEST& raw = s->Raw;
    auto rawIn = [&] { std::memcpy(&raw, buffer, sizeof raw); };
    auto rawOut = [&] {
        std::memcpy(buffer, &raw, sizeof raw);
        return CompleteRequest(irp, STATUS_SUCCESS, sizeof raw);
    };
    auto rawRecord = [&] {
        PCI_DEVICE_RECORD r{};
        r.Bus = raw.Bus;
        r.Device = raw.Device & 0x1F;
        r.Function = raw.Function & 0x7;
        return r;
    };

    switch (code) {
        case IOCTL_SELECT_BUS: {
            if (in != sizeof(ULONG)) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            ULONG busType = 0;
            std::memcpy(&busType, buffer, sizeof busType);
            return CompleteRequest(irp, SelectBus(s, busType), 0);
        }
        case IOCTL_SMBUS_TRANSACT: {
            if (in != sizeof(SMBUS_REQUEST) || out != sizeof(SMBUS_REQUEST)) {
                return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            }
            std::memcpy(&s->Request, buffer, sizeof s->Request);
            const NTSTATUS status = RequestEngine(s);
            if (!NT_SUCCESS(status)) return CompleteRequest(irp, status, 0);
            std::memcpy(buffer, &s->Request, sizeof s->Request);
            return CompleteRequest(irp, status, sizeof s->Request);
        }
        case IOCTL_RESTORE_BRIDGE:
            RestoreBridge(s);
            return CompleteRequest(irp, STATUS_SUCCESS, 0);
        case IOCTL_GET_CHIPSET_DEVICE:
            return record(s->ChipsetBridge);
        case IOCTL_GET_ISA_BRIDGE:
            return record(s->IsaBridge);
        case IOCTL_GET_SMBUS_DEVICE:
            return record(s->SmbusController);
        case IOCTL_GET_DISPLAY_DEVICE:
            return record(s->DisplayAdapter);
        case IOCTL_GET_PARPORT_BASE:
            return word(s->ParallelPortBase);
        case IOCTL_GET_DISPLAY_IO_BASE:
            return word(s->DisplayWindowBase);
        case IOCTL_GET_SMBUS_BASE: {
            if (out < sizeof(ULONG)) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            std::memcpy(buffer, &s->SmbusBase, sizeof(ULONG));
            return CompleteRequest(irp, STATUS_SUCCESS, sizeof(ULONG));
        }
        case IOCTL_PORT_READ_BYTE:
            if (!rawSized) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            rawIn();
            raw.ReadValue = READ_PORT_UCHAR(static_cast<USHORT>(raw.Address));
            return rawOut();
        case IOCTL_PORT_WRITE_BYTE:
            if (in != sizeof(RAW_REQUEST)) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            rawIn();
            WRITE_PORT_UCHAR(static_cast<USHORT>(raw.Address), static_cast<UCHAR>(raw.WriteValue));
            return rawOut();
        case IOCTL_PCI_READ_DWORD:
            if (!rawSized) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            rawIn();
            raw.ReadValue = ReadConfig32(rawRecord(), raw.Address);
            return rawOut();
        case IOCTL_PCI_WRITE_DWORD:
            if (in != sizeof(RAW_REQUEST)) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            rawIn();
            WriteConfig32(rawRecord(), raw.Address, raw.WriteValue);
            return rawOut();
        case IOCTL_AUX_READ_DWORD:
        case IOCTL_AUX_WRITE_DWORD: {
            if (!rawSized) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            if (!AuxWindowAnswered(s)) return CompleteRequest(irp, STATUS_SUCCESS, 0);
            rawIn();
            const auto port = static_cast<USHORT>(s->AuxWindowBase + raw.Address);
            if (code == IOCTL_AUX_READ_DWORD) {
                raw.ReadValue = READ_PORT_ULONG(port);
            } else {
                WRITE_PORT_ULONG(port, READ_PORT_ULONG(port) & 0x7FFFFFFFu);
                WRITE_PORT_ULONG(port, raw.WriteValue);
            }
            return rawOut();
        }
        default:
            return CompleteRequest(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    }
}

NTSTATUS DispatchCreate(DEVICE_OBJECT*, IRP* irp) {
    // The timer and its deferred routine are set up once, when the device is
    // created, so that an open never re-initialises a queued timer.
    return CompleteRequest(irp, STATUS_SUCCESS, 0);
}

NTSTATUS DispatchClose(DEVICE_OBJECT* device, IRP* irp) {
    KeCancelTimer(&StateOf(device)->TimeoutTimer);
    return CompleteRequest(irp, STATUS_SUCCESS, 0);
}

NTSTATUS DispatchDeviceControl(DEVICE_OBJECT* device, IRP* irp) {
    return DeviceControl(StateOf(device), irp);
}

void DriverUnload(DRIVER_OBJECT* driver) {
    UNICODE_STRING link;
    RtlInitUnicodeString(&link, kSymbolicLinkName);
    IoDeleteSymbolicLink(&link);
    if (driver->DeviceObject != nullptr) {
        KeCancelTimer(&StateOf(driver->DeviceObject)->TimeoutTimer);
        IoDeleteDevice(driver->DeviceObject);
    }
}

}  // namespace

void ArmTimeout(DRIVER_STATE* s, ULONG ms) {
    s->TimedOut = 0;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<int64_t>(ms) * 10000;
    KeSetTimer(&s->TimeoutTimer, due, &s->TimeoutDpc);
}

void Delay(ULONG ms) {
    if (KeGetCurrentIrql() < DISPATCH_LEVEL) {
        LARGE_INTEGER interval;
        interval.QuadPart = -static_cast<int64_t>(ms) * 10000;
        KeDelayExecutionThread(KernelMode, 0, &interval);
        return;
    }
    for (ULONG i = 0; i < ms * kStallsPerMs; ++i) KeStallExecutionProcessor(kStallUs);
}

uint16_t VendorOfBusType(ULONG t) {
    switch (t) {
        case BUS_INTEL_SMBUS:
            return VENDOR_INTEL;
        case BUS_RESERVED_3:
        case BUS_NVIDIA_SMBUS_1:
        case BUS_NVIDIA_SMBUS_2:
        case BUS_RESERVED_10:
        case BUS_RESERVED_12:
            return VENDOR_NVIDIA;
        case BUS_ATI_DDC_60:
        case BUS_ATI_DDC_64:
        case BUS_ATI_DDC_68_6C:
        case BUS_ATI_SMBUS:
            return VENDOR_ATI;
        case BUS_VIA_SMBUS:
            return VENDOR_VIA;
        case BUS_SIS_SMBUS:
            return VENDOR_SIS;
        case BUS_ALI_SMBUS:
            return VENDOR_ALI;
        case BUS_AMD_SMBUS:
            return VENDOR_AMD;
        default:
            return 0;
    }
}

namespace {
ULONG SlotOf(const PCI_DEVICE_RECORD& r) {
    return static_cast<ULONG>((r.Device & 0x1F) | (r.Function & 0x7) << 5);
}
}  // namespace

ULONG ReadConfig32(const PCI_DEVICE_RECORD& r, ULONG offset) {
    ULONG value = 0;
    HalGetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
    return value;
}

void WriteConfig32(const PCI_DEVICE_RECORD& r, ULONG offset, ULONG value) {
    HalSetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
}

UCHAR ReadConfig8(const PCI_DEVICE_RECORD& r, ULONG offset) {
    UCHAR value = 0;
    HalGetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
    return value;
}

void WriteConfig8(const PCI_DEVICE_RECORD& r, ULONG offset, UCHAR value) {
    HalSetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
}

bool FindPciFunction(PciClass c, ULONG busType, PCI_DEVICE_RECORD* r) {
    const USHORT wanted = VendorOfBusType(busType);
    for (ULONG bus = 0; bus < kPciBuses; ++bus) {
        for (ULONG dev = 0; dev < kPciDevices; ++dev) {
            for (ULONG fn = 0; fn < kPciFunctions; ++fn) {
                const ULONG slot = dev | fn << 5;
                UCHAR sub = 0;
                UCHAR base = 0;
                HalGetBusDataByOffset(PCIConfiguration, bus, slot, &sub, kConfigSubclass, 1);
                HalGetBusDataByOffset(PCIConfiguration, bus, slot, &base, kConfigBaseClass, 1);
                if (base != c.base || sub != c.sub) continue;
                ULONG ids = kAbsentVendor;
                HalGetBusDataByOffset(PCIConfiguration, bus, slot, &ids, 0, sizeof ids);
                const auto vendor = static_cast<USHORT>(ids);
                if (vendor == kAbsentVendor || vendor != wanted) continue;
                r->VendorId = vendor;
                r->DeviceId = static_cast<USHORT>(ids >> 16);
                r->Bus = static_cast<UCHAR>(bus);
                r->Device = static_cast<UCHAR>(dev);
                r->Function = static_cast<UCHAR>(fn);
                return true;
            }
        }
    }
    r->Bus = 0;
    r->Device = 0;
    r->Function = 0;
    return false;
}

BlockSpan BlockReadSpan(const SMBUS_REQUEST& r) {
    ULONG start = r.Offset & 0xFF;
    if (start > kMaxBlockReadOffset) start = kMaxBlockReadOffset + 1;
    ULONG count = r.ReadCount == 0 ? 0 : r.ReadCount - 1;
    if (count > kRegisterCount - start) count = static_cast<ULONG>(kRegisterCount - start);
    return {start, count};
}

BlockSpan BlockWriteSpan(const SMBUS_REQUEST& r) {
    const ULONG start = r.Offset & 0xFF;
    ULONG count = r.WriteCount;
    if (count > kRegisterCount - start) count = static_cast<ULONG>(kRegisterCount - start);
    return {start, count};
}

NTSTATUS DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING*) {
    UNICODE_STRING deviceName;
    RtlInitUnicodeString(&deviceName, kKernelDeviceName);
    DEVICE_OBJECT* device = nullptr;
    NTSTATUS status = IoCreateDevice(driver, sizeof(DRIVER_STATE), &deviceName, FILE_DEVICE_UNKNOWN,
                                     0, 0, &device);
    if (!NT_SUCCESS(status)) return status;
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    driver->DriverUnload = DriverUnload;
    device->Flags |= DO_BUFFERED_IO;
    device->Flags &= ~DO_DEVICE_INITIALIZING;

    DRIVER_STATE* s = StateOf(device);
    KeInitializeDpc(&s->TimeoutDpc, TimeoutDpc, s);
    KeInitializeTimer(&s->TimeoutTimer);

    UNICODE_STRING link;
    RtlInitUnicodeString(&link, kSymbolicLinkName);
    status = IoCreateSymbolicLink(&link, &deviceName);
    if (!NT_SUCCESS(status)) IoDeleteDevice(device);
    return status;
}

NTSTATUS ImageEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath) {
    BindKernelImports(driver->Kernel);
    return DriverEntry(driver, registryPath);
}

}  // namespace qmv::zendrel::driver
