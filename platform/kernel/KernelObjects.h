// The kernel's own records behind the objects it hands to driver images, and
// the import table it gives each of them. Shared by the kernel's files only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/Kernel.h"

namespace qmv::kernel {

struct Kernel::Device {
    std::string name;
    DEVICE_OBJECT object;
    std::unique_ptr<std::max_align_t[]> extension;
    size_t extensionSize = 0;
    bool deleted = false;
};

struct Kernel::Driver {
    DRIVER_OBJECT object;
    std::string name;
    void* library = nullptr;
};

// One request in flight: the packet, its stack location and the system buffer.
struct Kernel::Packet {
    IRP irp;
    IO_STACK_LOCATION stack;
    std::vector<uint8_t> buffer;
    void* userOut = nullptr;
    ULONG userOutLength = 0;

    // A device control request, buffered as the I/O manager does it: one
    // system buffer of the larger length, holding the input.
    void control(UCHAR major, ULONG code, const void* in, ULONG inLength, void* out,
                 ULONG outLength) {
        stack.MajorFunction = major;
        stack.DeviceIoControl = {outLength, inLength, code};
        buffer.assign(std::max(inLength, outLength), 0);
        if (in != nullptr && inLength != 0) std::memcpy(buffer.data(), in, inLength);
        userOut = out;
        userOutLength = outLength;
    }
    // After a success: what the routine says it returned, at most the
    // output length, goes back to the caller. Returns the count.
    size_t copyOut() const {
        const auto n =
            static_cast<size_t>(std::min<ULONG_PTR>(irp.IoStatus.Information, userOutLength));
        if (userOut != nullptr && n != 0) std::memcpy(userOut, buffer.data(), n);
        return n;
    }
};

// The routines a driver image calls, each forwarding to this kernel.
KernelImports makeImports(Kernel* kernel);

}  // namespace qmv::kernel
