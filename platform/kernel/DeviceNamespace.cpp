// Device objects, symbolic links and the handles user mode opens through them.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/KernelObjects.h"

namespace qmv::kernel {

namespace {

constexpr const char kDosDevicesPrefix[] = "\\DosDevices\\";
constexpr const char kUserPrefix[] = "\\\\.\\";

// System error codes a failed device control reports to the program.
namespace win32 {
constexpr uint32_t InvalidFunction = 1;
constexpr uint32_t GenFailure = 31;
constexpr uint32_t InvalidParameter = 87;
constexpr uint32_t SemTimeout = 121;
constexpr uint32_t NoSuchDevice = 433;
}  // namespace win32

// Link keys are stored in this form and device names are compared in it, which makes both lookups
// ignore case.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Called only for statuses that fail NT_SUCCESS; one without a case here reaches the program as
// GenFailure.
uint32_t win32Error(NTSTATUS status) {
    switch (status) {
        case STATUS_INVALID_PARAMETER:
            return win32::InvalidParameter;
        case STATUS_INVALID_DEVICE_REQUEST:
            return win32::InvalidFunction;
        case STATUS_NO_SUCH_DEVICE:
            return win32::NoSuchDevice;
        case STATUS_TIMEOUT:
            return win32::SemTimeout;
        default:
            return win32::GenFailure;
    }
}

}  // namespace

// What user mode holds after a successful open. It shares ownership of the device record, so the
// record outlives deleteDevice and the handle can still read its deleted flag. The kernel is held
// by plain reference and must outlive the handle.
class Kernel::Handle final : public platform::DeviceHandle {
  public:
    Handle(Kernel& kernel, std::shared_ptr<Device> device)
        : kernel_(kernel), device_(std::move(device)) {}
    ~Handle() override {
        // Once the device is deleted its driver may be unloaded too, so no close request is sent.
        if (device_->deleted) return;
        Packet packet;
        packet.stack.MajorFunction = IRP_MJ_CLOSE;
        kernel_.dispatch(*device_, packet);
    }

    bool seek(int64_t) override { return fail(win32::InvalidFunction); }
    bool read(void*, uint32_t, uint32_t& transferred) override {
        transferred = 0;
        return fail(win32::InvalidFunction);
    }
    bool write(const void*, uint32_t, uint32_t& transferred) override {
        transferred = 0;
        return fail(win32::InvalidFunction);
    }
    bool control(uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                 uint32_t& returned) override {
        returned = 0;
        if (device_->deleted) return fail(platform::device_error::DeviceNotConnected);
        const NTSTATUS status =
            kernel_.deviceControl(&device_->object, code, in, inLength, out, outLength, returned);
        return NT_SUCCESS(status) ? true : fail(win32Error(status));
    }

  private:
    Kernel& kernel_;
    std::shared_ptr<Device> device_;
};

// Resolves a name in two steps: the text after "\\.\" is looked up as a link, and the link's
// target as a device. "\\.\Foo" becomes the key "\dosdevices\foo"; if that link's target is
// "\Device\Foo", the device of that name is opened. A link whose device has been deleted fails
// like an unknown name.
std::unique_ptr<platform::DeviceHandle> Kernel::open(const std::string& name, uint32_t& error) {
    const std::string prefix = kUserPrefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        error = platform::device_error::FileNotFound;
        return nullptr;
    }
    const auto link = links_.find(lower(kDosDevicesPrefix + name.substr(prefix.size())));
    Device* device = link == links_.end() ? nullptr : deviceByName(link->second);
    if (device == nullptr) {
        error = platform::device_error::FileNotFound;
        return nullptr;
    }
    // The owner is copied before the create request runs, so the record stays alive even if the
    // driver deletes the device while handling it.
    std::shared_ptr<Device> shared;
    for (auto& d : devices_) {
        if (d.get() == device) shared = d;
    }
    Packet packet;
    packet.stack.MajorFunction = IRP_MJ_CREATE;
    const NTSTATUS status = dispatch(*device, packet);
    // A refused create makes no Handle, so no close request follows it.
    if (!NT_SUCCESS(status)) {
        error = win32Error(status);
        return nullptr;
    }
    error = platform::device_error::Success;
    return std::make_unique<Handle>(*this, std::move(shared));
}

Kernel::Device* Kernel::deviceByName(const std::string& name) {
    const std::string key = lower(name);
    for (auto& d : devices_) {
        if (!d->deleted && lower(d->name) == key) return d.get();
    }
    return nullptr;
}

Kernel::Device* Kernel::deviceOf(DEVICE_OBJECT* object) {
    for (auto& d : devices_) {
        if (&d->object == object) return d.get();
    }
    return nullptr;
}

NTSTATUS Kernel::createDevice(DRIVER_OBJECT* driver, ULONG extensionSize, const char* name,
                              ULONG type, DEVICE_OBJECT** out) {
    *out = nullptr;
    if (name != nullptr && deviceByName(name) != nullptr) return STATUS_OBJECT_NAME_COLLISION;
    // The record has its own allocation, so the DEVICE_OBJECT address handed to the driver stays
    // valid however devices_ grows.
    auto device = std::make_shared<Device>();
    device->name = name != nullptr ? name : "";
    // Rounds up to whole max_align_t units, so that the extension is aligned for ordinary types:
    // with 32-byte units, 100 bytes take (100 + 31) / 32 = 4 units. A size of 0 takes none, and
    // DeviceExtension is then null.
    const size_t words = (extensionSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    // The system hands out the extension zero-filled.
    device->extension = std::make_unique<std::max_align_t[]>(words);
    std::memset(device->extension.get(), 0, words * sizeof(std::max_align_t));
    device->extensionSize = extensionSize;
    device->object.DriverObject = driver;
    device->object.DeviceExtension = extensionSize != 0 ? device->extension.get() : nullptr;
    device->object.DeviceType = type;
    device->object.Flags = DO_DEVICE_INITIALIZING;
    device->object.NextDevice = driver->DeviceObject;
    driver->DeviceObject = &device->object;
    *out = &device->object;
    devices_.push_back(std::move(device));
    return STATUS_SUCCESS;
}

void Kernel::deleteDevice(DEVICE_OBJECT* object) {
    Device* device = deviceOf(object);
    if (device == nullptr || device->deleted) return;
    device->deleted = true;
    // A timer inside the extension dies with it.
    const auto* first = reinterpret_cast<const uint8_t*>(device->extension.get());
    for (auto it = timers_.begin(); it != timers_.end();) {
        const auto* at = reinterpret_cast<const uint8_t*>(*it);
        // A timer belongs to the extension when its address lies in the half-open range: for 0x40
        // bytes at 0x1000, a timer at 0x1020 is dropped and one at 0x1040 stays. Left in the list,
        // it would point into freed memory once the record goes.
        it =
            (at >= first && at < first + device->extensionSize) ? timers_.erase(it) : std::next(it);
    }
    DRIVER_OBJECT* driver = object->DriverObject;
    if (driver != nullptr) {
        // link is the address of the pointer that leads to the current device, so removing the
        // head needs no case of its own.
        for (DEVICE_OBJECT** link = &driver->DeviceObject; *link != nullptr;
             link = &(*link)->NextDevice) {
            if (*link == object) {
                *link = object->NextDevice;
                break;
            }
        }
    }
    // The record stays while handles hold it; drop those nobody holds.
    std::erase_if(devices_, [](const std::shared_ptr<Device>& d) {
        // A count of 1 is the entry in devices_ itself; each open Handle adds one. A record still
        // held is dropped by the first deleteDevice to get here after its handles have closed.
        return d->deleted && d.use_count() == 1;
    });
}

// The target is not checked: open resolves it by name each time, so a link may be made before its
// device. An existing link is not replaced.
NTSTATUS Kernel::createLink(const char* link, const char* target) {
    if (link == nullptr || target == nullptr) return STATUS_INVALID_PARAMETER;
    const std::string key = lower(link);
    if (links_.count(key) != 0) return STATUS_OBJECT_NAME_COLLISION;
    links_[key] = target;
    return STATUS_SUCCESS;
}

NTSTATUS Kernel::deleteLink(const char* link) {
    if (link == nullptr) return STATUS_INVALID_PARAMETER;
    return links_.erase(lower(link)) != 0 ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

// Sends the driver no create request, unlike open. The new FILE_OBJECT lives in files_ until
// dereference is called with its address.
NTSTATUS Kernel::deviceObjectPointer(const char* name, FILE_OBJECT** file, DEVICE_OBJECT** device) {
    *file = nullptr;
    *device = nullptr;
    Device* found = name != nullptr ? deviceByName(name) : nullptr;
    if (found == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
    files_.push_back(std::make_unique<FILE_OBJECT>());
    files_.back()->DeviceObject = &found->object;
    *file = files_.back().get();
    *device = &found->object;
    return STATUS_SUCCESS;
}

void Kernel::dereference(void* object) {
    std::erase_if(files_, [object](const auto& f) { return f.get() == object; });
}

}  // namespace qmv::kernel
