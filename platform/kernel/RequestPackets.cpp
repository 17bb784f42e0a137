// I/O request packets: built, sent to a dispatch routine, completed.
#include <algorithm>

#include "platform/kernel/KernelObjects.h"

namespace qmv::kernel {

// Runs the driver's routine for one packet. The result is the status left in the packet, not the
// routine's return value.
NTSTATUS Kernel::dispatch(Device& device, Packet& packet) {
    // The routine's first port read must come from the device model, not from a value remembered
    // before the request.
    lastRead_.reset();
    packet.irp.CurrentStackLocation = &packet.stack;
    packet.stack.DeviceObject = &device.object;
    // A request with both lengths zero has no buffer, and the routine sees a null pointer.
    packet.irp.AssociatedIrp.SystemBuffer = packet.buffer.empty() ? nullptr : packet.buffer.data();
    DRIVER_OBJECT* driver = device.object.DriverObject;
    DRIVER_DISPATCH* routine =
        driver != nullptr ? driver->MajorFunction[packet.stack.MajorFunction] : nullptr;
    if (routine == nullptr) return STATUS_INVALID_DEVICE_REQUEST;
    routine(&device.object, &packet.irp);
    return packet.irp.IoStatus.Status;
}

// The returned count stays 0 unless the request succeeds.
NTSTATUS Kernel::deviceControl(DEVICE_OBJECT* object, uint32_t code, const void* in,
                               uint32_t inLength, void* out, uint32_t outLength,
                               uint32_t& returned) {
    returned = 0;
    Device* device = deviceOf(object);
    if (device == nullptr || device->deleted) return STATUS_NO_SUCH_DEVICE;
    if ((in == nullptr && inLength != 0) || (out == nullptr && outLength != 0)) {
        return STATUS_INVALID_PARAMETER;
    }
    Packet packet;
    packet.control(IRP_MJ_DEVICE_CONTROL, code, in, inLength, out, outLength);
    const NTSTATUS status = dispatch(*device, packet);
    if (NT_SUCCESS(status)) returned = static_cast<uint32_t>(packet.copyOut());
    return status;
}

// The input is copied now, but the output pointer is kept until callDriver() copies the answer, so
// that memory must last until then.
IRP* Kernel::buildRequest(ULONG code, DEVICE_OBJECT* device, void* in, ULONG inLength, void* out,
                          ULONG outLength, BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* iosb) {
    if (device == nullptr) return nullptr;
    auto packet = std::make_unique<Packet>();
    packet->control(internal != 0 ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL, code,
                    in, inLength, out, outLength);
    packet->irp.UserEvent = event;
    packet->irp.UserIosb = iosb;
    // The list owns the packet until callDriver() takes it; the caller holds a bare pointer into
    // it.
    builtRequests_.push_back(std::move(packet));
    return &builtRequests_.back()->irp;
}

NTSTATUS Kernel::callDriver(DEVICE_OBJECT* object, IRP* irp) {
    // Compares addresses only, so an IRP that is not in the list is refused without being read.
    const auto it = std::find_if(builtRequests_.begin(), builtRequests_.end(),
                                 [irp](const auto& p) { return &p->irp == irp; });
    Device* device = deviceOf(object);
    if (it == builtRequests_.end() || device == nullptr) return STATUS_INVALID_PARAMETER;
    // Taken off the list before dispatch, so a routine may build or send further requests
    // meanwhile. The packet is freed on return, and the IRP pointer ends with it.
    std::unique_ptr<Packet> packet = std::move(*it);
    builtRequests_.erase(it);
    const NTSTATUS status = dispatch(*device, *packet);
    if (NT_SUCCESS(status)) packet->copyOut();
    return status;
}

}  // namespace qmv::kernel
