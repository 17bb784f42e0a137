// The import table of one driver image: each kernel routine the image calls
// goes through the table the loader bound when it entered the image.
#include "platform/kernel/Wdm.h"

namespace qmv::kernel {

namespace {
// Has internal linkage and is set per image, since every image links its own copy of these
// wrappers. It is null until BindKernelImports() runs, and the wrappers use it without a check.
const KernelImports* imports = nullptr;
}

// Keeps the pointer and makes no copy, so the table must stay alive as long as the image can call
// a kernel routine.
void BindKernelImports(const KernelImports* table) {
    imports = table;
}

// Calls one table entry with the context in front. __VA_OPT__ adds the comma only when arguments
// follow, so currentIrql becomes imports->currentIrql(imports->context).
#define QMV_KERNEL_CALL(fn, ...) imports->fn(imports->context __VA_OPT__(, ) __VA_ARGS__)

NTSTATUS IoCreateDevice(DRIVER_OBJECT* driver, ULONG extensionSize, UNICODE_STRING* name,
                        ULONG type, ULONG characteristics, BOOLEAN exclusive,
                        DEVICE_OBJECT** device) {
    return QMV_KERNEL_CALL(createDevice, driver, extensionSize, name, type, characteristics,
                           exclusive, device);
}
void IoDeleteDevice(DEVICE_OBJECT* device) {
    QMV_KERNEL_CALL(deleteDevice, device);
}
NTSTATUS IoCreateSymbolicLink(UNICODE_STRING* link, UNICODE_STRING* target) {
    return QMV_KERNEL_CALL(createSymbolicLink, link, target);
}
NTSTATUS IoDeleteSymbolicLink(UNICODE_STRING* link) {
    return QMV_KERNEL_CALL(deleteSymbolicLink, link);
}
// The packet's status block must be filled before this call, as the parallel-port driver does.
void IoCompleteRequest(IRP* irp, char boost) {
    QMV_KERNEL_CALL(completeRequest, irp, boost);
}
BOOLEAN KeSetTimer(KTIMER* timer, LARGE_INTEGER due, KDPC* dpc) {
    return QMV_KERNEL_CALL(setTimer, timer, due, dpc);
}
BOOLEAN KeCancelTimer(KTIMER* timer) {
    return QMV_KERNEL_CALL(cancelTimer, timer);
}
// The one wrapper with no arguments of its own, and the case __VA_OPT__ is needed for.
KIRQL KeGetCurrentIrql() {
    return QMV_KERNEL_CALL(currentIrql);
}
// Mode and alertable exist for the driver's source only; the table entry has no place for them, so
// they change nothing.
NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE, BOOLEAN, LARGE_INTEGER* interval) {
    return QMV_KERNEL_CALL(delayExecutionThread, interval);
}
void KeStallExecutionProcessor(ULONG microseconds) {
    QMV_KERNEL_CALL(stallExecutionProcessor, microseconds);
}
UCHAR READ_PORT_UCHAR(USHORT port) {
    return QMV_KERNEL_CALL(readPortUchar, port);
}
void WRITE_PORT_UCHAR(USHORT port, UCHAR value) {
    QMV_KERNEL_CALL(writePortUchar, port, value);
}
// A separate entry from the byte read, so the kernel learns the access width from the entry
// called.
ULONG READ_PORT_ULONG(USHORT port) {
    return QMV_KERNEL_CALL(readPortUlong, port);
}
void WRITE_PORT_ULONG(USHORT port, ULONG value) {
    QMV_KERNEL_CALL(writePortUlong, port, value);
}
// The bus type is dropped: whatever is passed, the request goes to the PCI configuration routine.
ULONG HalGetBusDataByOffset(BUS_DATA_TYPE, ULONG bus, ULONG slot, void* buffer, ULONG offset,
                            ULONG length) {
    return QMV_KERNEL_CALL(getBusData, bus, slot, buffer, offset, length);
}
ULONG HalSetBusDataByOffset(BUS_DATA_TYPE, ULONG bus, ULONG slot, const void* buffer, ULONG offset,
                            ULONG length) {
    return QMV_KERNEL_CALL(setBusData, bus, slot, buffer, offset, length);
}
// An array parameter is only a pointer, so the compiler does not check that the caller provides
// four ints.
void CpuId(int info[4], int leaf) {
    QMV_KERNEL_CALL(cpuid, info, leaf);
}
uint64_t ReadMsr(ULONG number) {
    return QMV_KERNEL_CALL(readMsr, number);
}
NTSTATUS IoGetDeviceObjectPointer(UNICODE_STRING* name, ACCESS_MASK access, FILE_OBJECT** file,
                                  DEVICE_OBJECT** device) {
    return QMV_KERNEL_CALL(getDeviceObjectPointer, name, access, file, device);
}
// Input and output are untyped pointer and length pairs side by side; keep their order the same
// here, in the table and in the kernel, as a swap would still compile.
IRP* IoBuildDeviceIoControlRequest(ULONG code, DEVICE_OBJECT* device, void* in, ULONG inLength,
                                   void* out, ULONG outLength, BOOLEAN internal, KEVENT* event,
                                   IO_STATUS_BLOCK* iosb) {
    return QMV_KERNEL_CALL(buildDeviceIoControlRequest, code, device, in, inLength, out, outLength,
                           internal, event, iosb);
}
NTSTATUS IoCallDriver(DEVICE_OBJECT* device, IRP* irp) {
    return QMV_KERNEL_CALL(callDriver, device, irp);
}
// Only the object and the timeout reach the kernel; reason, mode and alertable have no effect.
NTSTATUS KeWaitForSingleObject(void* object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN,
                               LARGE_INTEGER* timeout) {
    return QMV_KERNEL_CALL(waitForSingleObject, object, timeout);
}
void ObDereferenceObject(void* object) {
    QMV_KERNEL_CALL(dereferenceObject, object);
}

#undef QMV_KERNEL_CALL

}  // namespace qmv::kernel
