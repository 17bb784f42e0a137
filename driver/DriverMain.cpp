// Zendrel's entry and unload, and the dispatch of create, close and device
// control requests.
#include <cstring>

#include "driver/Zendrel.h"

namespace qmv::zendrel::driver {

namespace {

// PCI numbers devices 0 to 31 and functions 0 to 7, hence five and three bits.
constexpr ULONG kPciDeviceMask = 0x1F;
constexpr ULONG kPciFunctionMask = 0x7;

// The extension is the block of sizeof(DRIVER_STATE) that IoCreateDevice allocates with the
// device; it goes away with the device.
DRIVER_STATE* StateOf(DEVICE_OBJECT* device) {
    return static_cast<DRIVER_STATE*>(device->DeviceExtension);
}

// Information is the number of bytes the I/O manager copies back to the caller. The status is
// returned from the parameter because the IRP must not be touched once it is completed.
NTSTATUS CompleteRequest(IRP* irp, NTSTATUS status, ULONG_PTR bytes) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = bytes;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// Every path completes the IRP exactly once, through CompleteRequest. Input and output share the
// one system buffer, so input has to be copied out before a result is written over it.
NTSTATUS DeviceControl(DRIVER_STATE* s, IRP* irp) {
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG code = stack->DeviceIoControl.IoControlCode;
    const ULONG in = stack->DeviceIoControl.InputBufferLength;
    const ULONG out = stack->DeviceIoControl.OutputBufferLength;
    void* buffer = irp->AssociatedIrp.SystemBuffer;
    // Answers with a PCI record; the output length must match exactly, neither shorter nor longer.
    auto record = [&](const PCI_DEVICE_RECORD& r) {
        if (out != sizeof r) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
        std::memcpy(buffer, &r, sizeof r);
        return CompleteRequest(irp, STATUS_SUCCESS, sizeof r);
    };
    // Unlike record, this accepts a longer output buffer and reports just the two bytes it wrote.
    auto word = [&](USHORT value) {
        if (out < sizeof value) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
        std::memcpy(buffer, &value, sizeof value);
        return CompleteRequest(irp, STATUS_SUCCESS, sizeof value);
    };
    const bool rawSized = in == sizeof(RAW_REQUEST) && out == sizeof(RAW_REQUEST);
    // A reference into the device state, not a local copy: it holds the previous raw request until
    // rawIn overwrites it, so rawIn comes before any use of its fields.
    RAW_REQUEST& raw = s->Raw;
    auto rawIn = [&] { std::memcpy(&raw, buffer, sizeof raw); };
    // Sends the whole record back, so the caller sees its own input fields again beside ReadValue.
    auto rawOut = [&] {
        std::memcpy(buffer, &raw, sizeof raw);
        return CompleteRequest(irp, STATUS_SUCCESS, sizeof raw);
    };
    // Builds the target of a configuration access from raw. Numbers out of range wrap: device 0x25
    // becomes 0x05 and function 9 becomes 1. The remaining fields stay zero.
    auto rawRecord = [&] {
        PCI_DEVICE_RECORD r{};
        r.Bus = raw.Bus;
        r.Device = raw.Device & kPciDeviceMask;
        r.Function = raw.Function & kPciFunctionMask;
        return r;
    };

    switch (code) {
        case IOCTL_SELECT_BUS: {
            if (in != sizeof(ULONG)) return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            ULONG busType = 0;
            std::memcpy(&busType, buffer, sizeof busType);
            // The outcome of the selection travels in the status alone; no bytes are returned.
            return CompleteRequest(irp, SelectBus(s, busType), 0);
        }
        case IOCTL_SMBUS_TRANSACT: {
            if (in != sizeof(SMBUS_REQUEST) || out != sizeof(SMBUS_REQUEST)) {
                return CompleteRequest(irp, STATUS_INVALID_PARAMETER, 0);
            }
            // The engine works on the request kept in the state and leaves its result there, as
            // BitBangRead does with Result, so the record is copied in before the call and out
            // after it.
            std::memcpy(&s->Request, buffer, sizeof s->Request);
            const NTSTATUS status = RequestEngine(s);
            // A failed transaction returns no bytes, so the caller gets no half-filled record.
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
            // Without an answer from the window the request still succeeds, but with 0 bytes; the
            // byte count is what tells the caller that nothing was accessed.
            if (!AuxWindowAnswered(s)) return CompleteRequest(irp, STATUS_SUCCESS, 0);
            rawIn();
            // Both codes share this path, and the flag chooses between reading and writing.
            AuxWindowAccess(s, code == IOCTL_AUX_READ_DWORD, raw);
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
    // Needs no test for a timer that is not running: KeCancelTimer then just returns FALSE.
    KeCancelTimer(&StateOf(device)->TimeoutTimer);
    return CompleteRequest(irp, STATUS_SUCCESS, 0);
}

NTSTATUS DispatchDeviceControl(DEVICE_OBJECT* device, IRP* irp) {
    return DeviceControl(StateOf(device), irp);
}

// Undoes DriverEntry in reverse. The link goes first so that the name never points to a deleted
// device, and the timer is cancelled before IoDeleteDevice because it lives in the device
// extension.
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

// Creates the device, fills in the dispatch table, prepares the timer and only then publishes the
// symbolic link, so whoever opens the device through the link finds its state ready.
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
    // This flag governs read and write requests; for device control, the method bits in each
    // control code decide the buffering.
    device->Flags |= DO_BUFFERED_IO;
    // While this flag is set the I/O manager refuses to open the device.
    device->Flags &= ~DO_DEVICE_INITIALIZING;

    DRIVER_STATE* s = StateOf(device);
    // The state is handed over as the context, so the deferred routine reaches it without a device
    // object.
    KeInitializeDpc(&s->TimeoutDpc, TimeoutDpc, s);
    KeInitializeTimer(&s->TimeoutTimer);

    UNICODE_STRING link;
    RtlInitUnicodeString(&link, kSymbolicLinkName);
    status = IoCreateSymbolicLink(&link, &deviceName);
    // The unload routine is not called after a failed entry, so the device has to be deleted here.
    if (!NT_SUCCESS(status)) IoDeleteDevice(device);
    return status;
}

// The entry the loader calls. The imports are bound first because DriverEntry calls the kernel
// from its first statements on.
NTSTATUS ImageEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath) {
    BindKernelImports(driver->Kernel);
    return DriverEntry(driver, registryPath);
}

}  // namespace qmv::zendrel::driver
