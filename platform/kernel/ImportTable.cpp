/*
 * Builds the table of function pointers through which a driver reaches the kernel. Most entries
 * turn the driver's argument types into plain ones, such as a UNICODE_STRING into its Buffer, and
 * pass the call to the Kernel stored as the table's context. Request completion, the processor
 * query and the wait are answered here without that Kernel. The table holds a bare pointer to the
 * Kernel, so it must not be used after the Kernel is gone.
 */
#include "platform/kernel/KernelObjects.h"

namespace qmv::kernel {

namespace {

// The table's entries: each forwards to the kernel in its context.
Kernel& K(void* k) {
    return *static_cast<Kernel*>(k);
}

}  // namespace

// The lambdas capture nothing; the instance reaches them as the first argument, k, which must be
// the pointer kept in context. Passing another pointer there would make K() cast it to a Kernel
// all the same.
KernelImports makeImports(Kernel* kernel) {
    KernelImports t{};
    t.context = kernel;
    // A null name is passed on as null and gives an unnamed device. The two unnamed arguments are
    // dropped, so they have no effect on the device.
    t.createDevice = [](void* k, DRIVER_OBJECT* d, ULONG size, UNICODE_STRING* name, ULONG type,
                        ULONG, BOOLEAN, DEVICE_OBJECT** out) {
        return K(k).createDevice(d, size, name != nullptr ? name->Buffer : nullptr, type, out);
    };
    t.deleteDevice = [](void* k, DEVICE_OBJECT* d) { K(k).deleteDevice(d); };
    t.createSymbolicLink = [](void* k, UNICODE_STRING* link, UNICODE_STRING* target) {
        return K(k).createLink(link->Buffer, target->Buffer);
    };
    t.deleteSymbolicLink = [](void* k, UNICODE_STRING* link) {
        return K(k).deleteLink(link->Buffer);
    };
    t.completeRequest = [](void*, IRP* irp, char) {
        // The status block is filled before the event is signaled, so whoever sees the event set
        // also finds the final status. The driver must therefore store its result in IoStatus
        // before it completes the request.
        if (irp->UserIosb != nullptr) *irp->UserIosb = irp->IoStatus;
        if (irp->UserEvent != nullptr) irp->UserEvent->Signaled = 1;
    };
    t.setTimer = [](void* k, KTIMER* timer, LARGE_INTEGER due, KDPC* dpc) {
        return K(k).setTimer(timer, due, dpc);
    };
    t.cancelTimer = [](void* k, KTIMER* timer) { return K(k).cancelTimer(timer); };
    t.currentIrql = [](void* k) { return K(k).irql(); };
    t.delayExecutionThread = [](void* k, LARGE_INTEGER* interval) {
        K(k).delay(interval->QuadPart);
        return STATUS_SUCCESS;
    };
    t.stallExecutionProcessor = [](void* k, ULONG us) { K(k).stall(us); };
    t.readPortUchar = [](void* k, USHORT port) { return K(k).in8(port); };
    t.writePortUchar = [](void* k, USHORT port, UCHAR value) { K(k).out8(port, value); };
    t.readPortUlong = [](void* k, USHORT port) { return K(k).in32(port); };
    t.writePortUlong = [](void* k, USHORT port, ULONG value) { K(k).out32(port, value); };
    t.getBusData = [](void* k, ULONG bus, ULONG slot, void* buffer, ULONG offset, ULONG length) {
        return K(k).getBusData(bus, slot, buffer, offset, length);
    };
    t.setBusData = [](void* k, ULONG bus, ULONG slot, const void* buffer, ULONG offset,
                      ULONG length) { return K(k).setBusData(bus, slot, buffer, offset, length); };
    t.cpuid = [](void*, int info[4], int leaf) {
        // An AMD processor with the companion chip's registers.
        info[0] = leaf == 0 ? 1 : 0;
        info[1] = 0x68747541;  // "Auth" "enti" "cAMD"
        info[2] = 0x444D4163;
        info[3] = 0x69746E65;
    };
    t.readMsr = [](void* k, ULONG number) { return K(k).readMsr(number); };
    t.getDeviceObjectPointer = [](void* k, UNICODE_STRING* name, ACCESS_MASK, FILE_OBJECT** file,
                                  DEVICE_OBJECT** device) {
        return K(k).deviceObjectPointer(name->Buffer, file, device);
    };
    t.buildDeviceIoControlRequest = [](void* k, ULONG code, DEVICE_OBJECT* device, void* in,
                                       ULONG inLength, void* out, ULONG outLength, BOOLEAN internal,
                                       KEVENT* event, IO_STATUS_BLOCK* iosb) {
        return K(k).buildRequest(code, device, in, inLength, out, outLength, internal, event, iosb);
    };
    t.callDriver = [](void* k, DEVICE_OBJECT* device, IRP* irp) {
        return K(k).callDriver(device, irp);
    };
    // The wait never blocks and ignores its timeout: an event not yet signaled gives
    // STATUS_TIMEOUT at once. The object is cast to KEVENT unchecked, so only events may be
    // passed, and the event stays signaled afterwards.
    t.waitForSingleObject = [](void*, void* object, LARGE_INTEGER*) {
        // Requests here complete before IoCallDriver returns: the event is set.
        return static_cast<KEVENT*>(object)->Signaled != 0 ? STATUS_SUCCESS : STATUS_TIMEOUT;
    };
    t.dereferenceObject = [](void* k, void* object) { K(k).dereference(object); };
    return t;
}

}  // namespace qmv::kernel
