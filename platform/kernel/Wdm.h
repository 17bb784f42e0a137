// The kernel interfaces a legacy driver is written against: driver and
// device objects, I/O request packets with their stack location, deferred
// procedure calls, a one-shot timer, delays, port and PCI configuration
// access, model-specific registers and the internal request of the
// parallel-port driver. Driver images include this header only; the kernel
// stand-in (Kernel.h) hands each image its import table at load time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmv::kernel {

using NTSTATUS = uint32_t;
using ULONG = uint32_t;
using USHORT = uint16_t;
using UCHAR = uint8_t;
using BOOLEAN = uint8_t;
using KIRQL = uint8_t;
using ACCESS_MASK = uint32_t;
using ULONG_PTR = uintptr_t;

// The top two bits of a status give its severity: 0 success, 1 information, 2 warning, 3 error.
inline constexpr NTSTATUS STATUS_SUCCESS = 0x00000000;
inline constexpr NTSTATUS STATUS_TIMEOUT = 0x00000102;
// Like STATUS_TIMEOUT, this has severity 0 and so passes NT_SUCCESS(); code that must tell them
// from a finished request has to compare the value itself.
inline constexpr NTSTATUS STATUS_PENDING = 0x00000103;
inline constexpr NTSTATUS STATUS_UNSUCCESSFUL = 0xC0000001;
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = 0xC000000D;
inline constexpr NTSTATUS STATUS_NO_SUCH_DEVICE = 0xC000000E;
inline constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = 0xC0000010;
inline constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = 0xC0000034;
inline constexpr NTSTATUS STATUS_OBJECT_NAME_COLLISION = 0xC0000035;
inline constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = 0xC000009A;
inline constexpr NTSTATUS STATUS_DEVICE_DOES_NOT_EXIST = 0xC00000C0;

// True for severities 0 and 1: 0x00000103 >> 30 is 0 and passes, 0xC000000D >> 30 is 3 and fails.
constexpr bool NT_SUCCESS(NTSTATUS status) {
    return (status >> 30) <= 1;
}

inline constexpr KIRQL PASSIVE_LEVEL = 0;
// The level runDueTimers() sets while a timer's deferred routine runs; the earlier level is put
// back afterwards.
inline constexpr KIRQL DISPATCH_LEVEL = 2;

inline constexpr UCHAR IRP_MJ_CREATE = 0x00;
inline constexpr UCHAR IRP_MJ_CLOSE = 0x02;
inline constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0E;
// Kernel::buildRequest() picks this code when its internal flag is nonzero;
// Kernel::deviceControl() sends the ordinary one, so a driver can tell the two sources apart by
// its dispatch slot.
inline constexpr UCHAR IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F;
// The highest major code, not the number of codes: a table indexed by it needs one more slot.
inline constexpr UCHAR IRP_MJ_MAXIMUM_FUNCTION = 0x1B;

inline constexpr ULONG FILE_DEVICE_UNKNOWN = 0x22;
inline constexpr ULONG FILE_DEVICE_PARALLEL_PORT = 0x16;
inline constexpr ULONG DO_BUFFERED_IO = 0x00000004;
// Set while a device is still being prepared; its driver clears it when the device can take
// requests.
inline constexpr ULONG DO_DEVICE_INITIALIZING = 0x00000080;
inline constexpr ACCESS_MASK FILE_READ_ATTRIBUTES = 0x0080;
inline constexpr char IO_NO_INCREMENT = 0;

enum KPROCESSOR_MODE : uint8_t { KernelMode = 0, UserMode = 1 };
enum KWAIT_REASON : uint8_t { Executive = 0 };
enum BUS_DATA_TYPE : uint8_t { PCIConfiguration = 4 };

// The parallel-port driver's answer to its internal port query.
inline constexpr ULONG IOCTL_INTERNAL_GET_PARALLEL_PORT_INFO = 0x160030;
// Copied as raw bytes through the system buffer, so the driver and the asking image must agree on
// this layout. The parallel-port driver fills the address and the span and leaves the rest zero.
struct PARALLEL_PORT_INFORMATION {
    int64_t OriginalController;  // physical I/O address of the port
    UCHAR* Controller;
    ULONG SpanOfController;
    ULONG Reserved[3];
};

// Holds a bare pointer to narrow characters, with no length, so the text must be null-terminated
// and outlive the string.
struct UNICODE_STRING {
    const char* Buffer = nullptr;
};

// As a timer's due time it counts 100 ns units: negative is relative to now, otherwise absolute on
// the platform clock.
struct LARGE_INTEGER {
    int64_t QuadPart = 0;
};

struct DRIVER_OBJECT;
struct DEVICE_OBJECT;
struct IRP;
struct KDPC;
struct KernelImports;

using DRIVER_DISPATCH = NTSTATUS(DEVICE_OBJECT* device, IRP* irp);
using DRIVER_UNLOAD = void(DRIVER_OBJECT* driver);
using DRIVER_INITIALIZE = NTSTATUS(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);
using KDEFERRED_ROUTINE = void(KDPC* dpc, void* context, void* argument1, void* argument2);

// How a routine reports its result. dispatch() reads Status from here, and after a success
// Information limits how many bytes are copied back.
struct IO_STATUS_BLOCK {
    NTSTATUS Status = STATUS_SUCCESS;
    ULONG_PTR Information = 0;
};

struct IO_STACK_LOCATION {
    UCHAR MajorFunction = 0;
    // Packet::control() fills these by position, output length first. All three have the same
    // type, so a changed order would still compile and swap the lengths.
    struct {
        ULONG OutputBufferLength = 0;
        ULONG InputBufferLength = 0;
        ULONG IoControlCode = 0;
    } DeviceIoControl;
    DEVICE_OBJECT* DeviceObject = nullptr;
};

struct KEVENT {
    BOOLEAN Signaled = 0;
};

// Lives inside the kernel's Packet, which also holds the stack location and the buffer it points
// to; none of these pointers may be used once the packet is gone.
struct IRP {
    IO_STATUS_BLOCK IoStatus;
    struct {
        // Input and output share this one buffer, so a routine must read its input before it
        // writes the answer. Null when both lengths are zero.
        void* SystemBuffer = nullptr;
    } AssociatedIrp;
    // Set by dispatch() just before the routine runs; null in a request that has been built but
    // not yet sent.
    IO_STACK_LOCATION* CurrentStackLocation = nullptr;
    // Where a built request reports its end.
    IO_STATUS_BLOCK* UserIosb = nullptr;
    // Filled by buildRequest() from its caller; a packet from deviceControl() leaves it null.
    KEVENT* UserEvent = nullptr;
    void* UserBuffer = nullptr;
};

struct DEVICE_OBJECT {
    // dispatch() follows this pointer to find the routine; a null one makes it answer
    // STATUS_INVALID_DEVICE_REQUEST.
    DRIVER_OBJECT* DriverObject = nullptr;
    DEVICE_OBJECT* NextDevice = nullptr;
    // The driver's own state for this device. A dispatch routine gets only the device and the
    // packet, so what it needs between calls is kept here.
    void* DeviceExtension = nullptr;
    ULONG DeviceType = 0;
    ULONG Flags = 0;
};

struct DRIVER_OBJECT {
    DEVICE_OBJECT* DeviceObject = nullptr;
    // Indexed by major code: 0x1B + 1 gives 28 slots. A slot left null makes dispatch() refuse
    // that kind of request.
    DRIVER_DISPATCH* MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1] = {};
    DRIVER_UNLOAD* DriverUnload = nullptr;
    // The loader's import table for this image.
    const KernelImports* Kernel = nullptr;
};

struct FILE_OBJECT {
    DEVICE_OBJECT* DeviceObject = nullptr;
};

// Known to the kernel by address through KTIMER::Dpc, so it must stay valid as long as a timer
// that names it is set.
struct KDPC {
    KDEFERRED_ROUTINE* DeferredRoutine = nullptr;
    void* DeferredContext = nullptr;
};

struct KTIMER {
    // An absolute time in milliseconds of the platform clock, already converted from the caller's
    // 100 ns units.
    int64_t DueMs = 0;
    KDPC* Dpc = nullptr;
    // 1 from setTimer() until the timer expires or is cancelled. Both setTimer() and cancelTimer()
    // return the value it had before.
    BOOLEAN Inserted = 0;
};

inline IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(IRP* irp) {
    return irp->CurrentStackLocation;
}
inline void RtlInitUnicodeString(UNICODE_STRING* s, const char* text) {
    s->Buffer = text;
}
// Only records the routine and its context; the routine runs when a timer carrying this object
// comes due.
inline void KeInitializeDpc(KDPC* dpc, KDEFERRED_ROUTINE* routine, void* context) {
    dpc->DeferredRoutine = routine;
    dpc->DeferredContext = context;
}
// For a timer that is not set: it clears the due time and the inserted mark but does not take the
// timer off the kernel's list.
inline void KeInitializeTimer(KTIMER* timer) {
    *timer = KTIMER{};
}
// The event type is ignored, and only the starting state is kept.
inline void KeInitializeEvent(KEVENT* event, int /*type*/, BOOLEAN state) {
    event->Signaled = state;
}
inline constexpr int NotificationEvent = 0;

// The kernel's side: what an image imports. Each entry takes the kernel's
// context first.
struct KernelImports {
    // Handed back as the first argument of each entry, so plain function pointers can reach the
    // right kernel object.
    void* context;
    NTSTATUS(*createDevice)
    (void* k, DRIVER_OBJECT* driver, ULONG extensionSize, UNICODE_STRING* name, ULONG type,
     ULONG characteristics, BOOLEAN exclusive, DEVICE_OBJECT** device);
    void (*deleteDevice)(void* k, DEVICE_OBJECT* device);
    NTSTATUS (*createSymbolicLink)(void* k, UNICODE_STRING* link, UNICODE_STRING* target);
    NTSTATUS (*deleteSymbolicLink)(void* k, UNICODE_STRING* link);
    void (*completeRequest)(void* k, IRP* irp, char boost);
    BOOLEAN (*setTimer)(void* k, KTIMER* timer, LARGE_INTEGER due, KDPC* dpc);
    BOOLEAN (*cancelTimer)(void* k, KTIMER* timer);
    KIRQL (*currentIrql)(void* k);
    NTSTATUS (*delayExecutionThread)(void* k, LARGE_INTEGER* interval);
    void (*stallExecutionProcessor)(void* k, ULONG microseconds);
    UCHAR (*readPortUchar)(void* k, USHORT port);
    void (*writePortUchar)(void* k, USHORT port, UCHAR value);
    ULONG (*readPortUlong)(void* k, USHORT port);
    void (*writePortUlong)(void* k, USHORT port, ULONG value);
    // Like setBusData, returns the number of bytes moved, which can be less than the length asked
    // for.
    ULONG (*getBusData)(void* k, ULONG bus, ULONG slot, void* buffer, ULONG offset, ULONG length);
    ULONG(*setBusData)
    (void* k, ULONG bus, ULONG slot, const void* buffer, ULONG offset, ULONG length);
    void (*cpuid)(void* k, int info[4], int leaf);
    uint64_t (*readMsr)(void* k, ULONG number);
    NTSTATUS(*getDeviceObjectPointer)
    (void* k, UNICODE_STRING* name, ACCESS_MASK access, FILE_OBJECT** file, DEVICE_OBJECT** device);
    IRP* (*buildDeviceIoControlRequest)(void* k, ULONG code, DEVICE_OBJECT* device, void* in,
                                        ULONG inLength, void* out, ULONG outLength,
                                        BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* iosb);
    NTSTATUS (*callDriver)(void* k, DEVICE_OBJECT* device, IRP* irp);
    NTSTATUS (*waitForSingleObject)(void* k, void* object, LARGE_INTEGER* timeout);
    void (*dereferenceObject)(void* k, void* object);
};

// Kernel routines an image calls; defined in WdmImports.cpp, which every
// image links.
NTSTATUS IoCreateDevice(DRIVER_OBJECT* driver, ULONG extensionSize, UNICODE_STRING* name,
                        ULONG type, ULONG characteristics, BOOLEAN exclusive,
                        DEVICE_OBJECT** device);
void IoDeleteDevice(DEVICE_OBJECT* device);
NTSTATUS IoCreateSymbolicLink(UNICODE_STRING* link, UNICODE_STRING* target);
NTSTATUS IoDeleteSymbolicLink(UNICODE_STRING* link);
void IoCompleteRequest(IRP* irp, char boost);
// Setting a timer that is still waiting replaces its due time and its deferred routine.
BOOLEAN KeSetTimer(KTIMER* timer, LARGE_INTEGER due, KDPC* dpc);
BOOLEAN KeCancelTimer(KTIMER* timer);
KIRQL KeGetCurrentIrql();
NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE mode, BOOLEAN alertable, LARGE_INTEGER* interval);
void KeStallExecutionProcessor(ULONG microseconds);
UCHAR READ_PORT_UCHAR(USHORT port);
void WRITE_PORT_UCHAR(USHORT port, UCHAR value);
ULONG READ_PORT_ULONG(USHORT port);
void WRITE_PORT_ULONG(USHORT port, ULONG value);
// The caller should compare the count returned with the length: an absent function gives 0 and
// leaves the buffer untouched.
ULONG HalGetBusDataByOffset(BUS_DATA_TYPE type, ULONG bus, ULONG slot, void* buffer, ULONG offset,
                            ULONG length);
ULONG HalSetBusDataByOffset(BUS_DATA_TYPE type, ULONG bus, ULONG slot, const void* buffer,
                            ULONG offset, ULONG length);
void CpuId(int info[4], int leaf);
// A register the hardware does not have reads as 0, which a caller cannot tell from a real zero.
uint64_t ReadMsr(ULONG number);
NTSTATUS IoGetDeviceObjectPointer(UNICODE_STRING* name, ACCESS_MASK access, FILE_OBJECT** file,
                                  DEVICE_OBJECT** device);
IRP* IoBuildDeviceIoControlRequest(ULONG code, DEVICE_OBJECT* device, void* in, ULONG inLength,
                                   void* out, ULONG outLength, BOOLEAN internal, KEVENT* event,
                                   IO_STATUS_BLOCK* iosb);
// Takes a request made by IoBuildDeviceIoControlRequest. The request is used up by the call, so
// neither the IRP nor its buffer may be touched afterwards.
NTSTATUS IoCallDriver(DEVICE_OBJECT* device, IRP* irp);
NTSTATUS KeWaitForSingleObject(void* object, KWAIT_REASON reason, KPROCESSOR_MODE mode,
                               BOOLEAN alertable, LARGE_INTEGER* timeout);
void ObDereferenceObject(void* object);

// Binds the image's imports; the loader's entry thunk calls it first.
void BindKernelImports(const KernelImports* imports);

// The symbol a loadable image exports as its entry.
inline constexpr const char* kImageEntryExport = "QmvDriverImageEntry";
using ImageEntry = NTSTATUS (*)(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);

}  // namespace qmv::kernel
