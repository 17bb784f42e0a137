/*
 * Sets up a built-in driver whose single device tells callers where the parallel port lies.
 * addParallelPort() creates the device, stores the kernel's address in its extension and then
 * installs the dispatch routine. The routine is a lambda without captures, held as a plain
 * function pointer, so the extension is its way back to the kernel. A query is answered in the
 * packet's system buffer, then its status block is filled and the packet completed, in that order.
 */
#include <cstring>

#include "platform/kernel/KernelObjects.h"

namespace qmv::kernel {

namespace {

constexpr const char kParallelPortName[] = "\\Device\\ParallelPort0";
constexpr uint32_t kParallelPortSpan = 3;

}  // namespace

// The system's parallel-port driver: one device answering the internal
// port query with the port the firmware reported.
void Kernel::addParallelPort() {
    if (!hardware_.parallelPortBase()) return;
    parport_ = std::make_unique<Driver>();
    parport_->name = "Parport";
    parport_->object.Kernel = &imports_;
    DEVICE_OBJECT* device = nullptr;
    createDevice(&parport_->object, sizeof(void*), kParallelPortName, FILE_DEVICE_PARALLEL_PORT,
                 &device);
    *static_cast<Kernel**>(device->DeviceExtension) = this;
    parport_->object.MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = [](DEVICE_OBJECT* d,
                                                                        IRP* irp) {
        Kernel& kernel = **static_cast<Kernel**>(d->DeviceExtension);
        IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
        NTSTATUS status = STATUS_INVALID_DEVICE_REQUEST;
        ULONG_PTR bytes = 0;
        if (stack->DeviceIoControl.IoControlCode == IOCTL_INTERNAL_GET_PARALLEL_PORT_INFO) {
            // The answer is written whole or not at all, so a shorter output buffer is refused.
            if (stack->DeviceIoControl.OutputBufferLength < sizeof(PARALLEL_PORT_INFORMATION)) {
                status = STATUS_INVALID_PARAMETER;
            } else {
                PARALLEL_PORT_INFORMATION info{};
                info.OriginalController = kernel.hardware().parallelPortBase().value_or(0);
                info.SpanOfController = kParallelPortSpan;
                std::memcpy(irp->AssociatedIrp.SystemBuffer, &info, sizeof info);
                status = STATUS_SUCCESS;
                bytes = sizeof info;
            }
        }
        irp->IoStatus.Status = status;
        // After a success, copyOut() returns at most this many bytes to the caller.
        irp->IoStatus.Information = bytes;
        kernel.imports()->completeRequest(&kernel, irp, IO_NO_INCREMENT);
        return status;
    };
    // Cleared last, once the extension and the dispatch routine are in place.
    device->Flags &= ~DO_DEVICE_INITIALIZING;
}

}  // namespace qmv::kernel
