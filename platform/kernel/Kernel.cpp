/*
 * Runs driver code inside the process and plays the system around it. A driver's entry fills in a
 * driver object and creates devices and links; open() then follows a link to a device, and the
 * handle's requests go through dispatch() to the driver's routine, which calls back through the
 * import table. Port accesses and stalls are charged to the platform clock by busTime(), which
 * also runs the timers that have come due, so deferred routines run on the caller's stack in the
 * middle of a port access or delay. Requests must be completed before the dispatch routine
 * returns, because their packets are freed soon after.
 */
#include "platform/kernel/Kernel.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qmv::kernel {

namespace {

constexpr const char kDosDevicesPrefix[] = "\\DosDevices\\";
constexpr const char kUserPrefix[] = "\\\\.\\";
constexpr const char kParallelPortName[] = "\\Device\\ParallelPort0";
constexpr uint32_t kParallelPortSpan = 3;
constexpr int64_t kNsPerMs = 1000000;
// One millisecond holds 10,000 units of 100 ns, so a relative time of -20,000,000 units is 2000
// ms.
constexpr int64_t k100nsPerMs = 10000;

// System error codes a failed device control reports to the program.
namespace win32 {
constexpr uint32_t InvalidFunction = 1;
constexpr uint32_t GenFailure = 31;
constexpr uint32_t InvalidParameter = 87;
constexpr uint32_t SemTimeout = 121;
constexpr uint32_t NoSuchDevice = 433;
}  // namespace win32

// Used to build the link keys and to compare device names without regard to case. The lambda takes
// an unsigned char because tolower is undefined for negative values other than EOF, which a plain
// char above 127 could be.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Statuses without a case of their own, whatever the driver chose, reach the program as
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

// The table's entries: each forwards to the kernel in its context.
Kernel& K(void* k) {
    return *static_cast<Kernel*>(k);
}

// Each Kernel builds one table with itself as context and hands its address to its drivers, so the
// table must stay at the same place for as long as a driver object refers to it.
KernelImports makeImports(Kernel* kernel) {
    KernelImports t{};
    t.context = kernel;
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
    t.waitForSingleObject = [](void*, void* object, LARGE_INTEGER*) {
        // Requests here complete before IoCallDriver returns: the event is set.
        return static_cast<KEVENT*>(object)->Signaled != 0 ? STATUS_SUCCESS : STATUS_TIMEOUT;
    };
    t.dereferenceObject = [](void* k, void* object) { K(k).dereference(object); };
    return t;
}

}  // namespace

// Four byte reads at consecutive ports are joined: the bytes 0x78, 0x56, 0x34, 0x12 give
// 0x12345678. The port number is cut to 16 bits, so a read at 0xFFFE goes on at 0x0000 after
// 0xFFFF.
uint32_t KernelHardware::readPort32(uint16_t port) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(readPort8(static_cast<uint16_t>(port + i))) << (8 * i);
    }
    return value;
}

void KernelHardware::writePort32(uint16_t port, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        writePort8(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The record behind a DEVICE_OBJECT, which is embedded so that deviceOf() can find the record by
// comparing addresses. It is shared between devices_ and the open handles; deleted marks a device
// that is gone for the driver while a handle may still hold the record.
struct Kernel::Device {
    std::string name;
    DEVICE_OBJECT object;
    // Allocated in max_align_t units so that a driver can lay any structure of ordinary alignment
    // over its extension.
    std::unique_ptr<std::max_align_t[]> extension;
    size_t extensionSize = 0;
    bool deleted = false;
};

// Lives on the heap, so the address of object, which devices keep in DriverObject, does not change
// when the record moves into drivers_. The library stays null for a driver whose entry is linked
// into the process.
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
    // Set only by buildRequest(), for callDriver() to copy the output back. open(), the handle and
    // deviceControl() leave it null, and deviceControl() copies its output itself.
    void* userOut = nullptr;
    ULONG userOutLength = 0;
};

// Program's view of an open device. It shares ownership of the device record, so the deleted flag
// can still be read after the driver has removed the device.
class Kernel::Handle final : public platform::DeviceHandle {
  public:
    Handle(Kernel& kernel, std::shared_ptr<Device> device)
        : kernel_(kernel), device_(std::move(device)) {}
    ~Handle() override {
        // A deleted device gets no close request: its driver may already be unloaded, and its
        // routines with it.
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
        // Tested here so that a program holding a handle to a removed device gets
        // DeviceNotConnected; deviceControl() would answer STATUS_NO_SUCH_DEVICE, which maps to
        // another code.
        if (device_->deleted) return fail(platform::device_error::DeviceNotConnected);
        const NTSTATUS status =
            kernel_.deviceControl(&device_->object, code, in, inLength, out, outLength, returned);
        return NT_SUCCESS(status) ? true : fail(win32Error(status));
    }

  private:
    Kernel& kernel_;
    std::shared_ptr<Device> device_;
};

Kernel::Kernel(platform::Clock& clock, KernelHardware& hardware)
    : clock_(clock), hardware_(hardware), imports_(makeImports(this)) {
    // Called from the body, when the import table and the containers already exist, because it
    // registers a device and stores the table's address.
    addParallelPort();
}

// Drivers are unloaded while the members are still alive, because their unload routines call back
// through imports_. The id is passed by value and so outlives the map entry it was read from.
Kernel::~Kernel() {
    while (!drivers_.empty()) unloadDriver(drivers_.begin()->first);
}

NTSTATUS Kernel::loadDriver(ImageEntry entry, const std::string& name, int& id) {
    auto driver = std::make_unique<Driver>();
    driver->name = name;
    // Must be set before the entry runs, since the entry already needs the table to create devices
    // and links.
    driver->object.Kernel = &imports_;
    UNICODE_STRING registry;
    const std::string path = "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + name;
    RtlInitUnicodeString(&registry, path.c_str());
    const NTSTATUS status = entry(&driver->object, &registry);
    if (!NT_SUCCESS(status)) {
        // A failed entry leaves nothing behind: its devices go with it.
        for (auto& d : devices_) {
            if (!d->deleted && d->object.DriverObject == &driver->object) deleteDevice(&d->object);
        }
        return status;
    }
    // An id is taken only on success; after a failed entry, id is left as the caller had it.
    id = nextId_++;
    drivers_[id] = std::move(driver);
    return status;
}

NTSTATUS Kernel::loadImage(const std::filesystem::path& file, int& id) {
    // RTLD_NOW makes an image with unresolved functions fail here and not in the middle of a
    // request. RTLD_LOCAL keeps the image's symbols out of the lookup of images loaded later, and
    // the entry is looked up through this image's own handle.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
    auto entry = reinterpret_cast<ImageEntry>(dlsym(library, kImageEntryExport));
    if (entry == nullptr) {
        dlclose(library);
        return STATUS_INVALID_PARAMETER;
    }
    // The driver is named after the file without its extension, so "foo.so" becomes "foo". On
    // failure loadDriver() has already destroyed the driver object, and the image can be closed.
    const NTSTATUS status = loadDriver(entry, file.stem().string(), id);
    if (!NT_SUCCESS(status)) {
        dlclose(library);
        return status;
    }
    // Stored only now because the record can be found by id only once loadDriver() has succeeded.
    // unloadDriver() needs it to close the image.
    drivers_[id]->library = library;
    return status;
}

// The order matters: the unload routine runs first, with the devices still present, then the
// remaining devices are deleted, then the record is erased. The image is closed last because the
// driver object points to code inside it. An unknown id does nothing.
void Kernel::unloadDriver(int id) {
    const auto it = drivers_.find(id);
    if (it == drivers_.end()) return;
    Driver& driver = *it->second;
    if (driver.object.DriverUnload != nullptr) driver.object.DriverUnload(&driver.object);
    // What the driver left behind goes with it; open handles see a gone device.
    for (auto& d : devices_) {
        if (!d->deleted && d->object.DriverObject == &driver.object) deleteDevice(&d->object);
    }
    // Copied out because the reference driver dangles once the map entry is erased.
    void* library = driver.library;
    drivers_.erase(it);
    if (library != nullptr) dlclose(library);
}

std::unique_ptr<platform::DeviceHandle> Kernel::open(const std::string& name, uint32_t& error) {
    const std::string prefix = kUserPrefix;
    // The prefix is four characters long and at least one more must follow, so the bare prefix is
    // reported as not found.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        error = platform::device_error::FileNotFound;
        return nullptr;
    }
    // For "\\.\Foo" the key is "\dosdevices\foo", the lower-case form in which createLink() stores
    // links. The link may name a device that no longer exists; this also ends as FileNotFound.
    const auto link = links_.find(lower(kDosDevicesPrefix + name.substr(prefix.size())));
    Device* device = link == links_.end() ? nullptr : deviceByName(link->second);
    if (device == nullptr) {
        error = platform::device_error::FileNotFound;
        return nullptr;
    }
    // deviceByName() returns a plain pointer, so the owning pointer is looked up for the handle to
    // share.
    std::shared_ptr<Device> shared;
    for (auto& d : devices_) {
        if (d.get() == device) shared = d;
    }
    Packet packet;
    packet.stack.MajorFunction = IRP_MJ_CREATE;
    const NTSTATUS status = dispatch(*device, packet);
    // A refused create makes no handle, so no close request follows. A driver without a create
    // routine also ends here, with STATUS_INVALID_DEVICE_REQUEST from dispatch().
    if (!NT_SUCCESS(status)) {
        error = win32Error(status);
        return nullptr;
    }
    error = platform::device_error::Success;
    return std::make_unique<Handle>(*this, std::move(shared));
}

// Binds the packet's parts together and calls the driver's routine for the major function. The
// buffer must have its final size before this call, since SystemBuffer points straight into it.
NTSTATUS Kernel::dispatch(Device& device, Packet& packet) {
    packet.irp.CurrentStackLocation = &packet.stack;
    packet.stack.DeviceObject = &device.object;
    packet.irp.AssociatedIrp.SystemBuffer = packet.buffer.empty() ? nullptr : packet.buffer.data();
    DRIVER_OBJECT* driver = device.object.DriverObject;
    DRIVER_DISPATCH* routine =
        driver != nullptr ? driver->MajorFunction[packet.stack.MajorFunction] : nullptr;
    if (routine == nullptr) return STATUS_INVALID_DEVICE_REQUEST;
    // The routine's return value is ignored; the result is what the driver stored in IoStatus.
    // open(), deviceControl() and the handle keep the packet on their own stack, so a driver must
    // not hold on to it after returning.
    routine(&device.object, &packet.irp);
    return packet.irp.IoStatus.Status;
}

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
    packet.stack.MajorFunction = IRP_MJ_DEVICE_CONTROL;
    packet.stack.DeviceIoControl = {outLength, inLength, code};
    // Input and output share this buffer. With 4 bytes in and 16 out it is 16 bytes long: the
    // input followed by 12 zeros, which the driver then overwrites with its output.
    packet.buffer.assign(std::max(inLength, outLength), 0);
    if (inLength != 0) std::memcpy(packet.buffer.data(), in, inLength);
    const NTSTATUS status = dispatch(*device, packet);
    if (NT_SUCCESS(status)) {
        // The driver's byte count is capped at the caller's length: 20 reported for a 16-byte
        // output gives 16. This bounds both the copy and the count the caller sees.
        returned =
            static_cast<uint32_t>(std::min<ULONG_PTR>(packet.irp.IoStatus.Information, outLength));
        if (returned != 0) std::memcpy(out, packet.buffer.data(), returned);
    }
    return status;
}

// Deleted records are skipped, so a name can be used again while an old handle still holds the
// former device.
Kernel::Device* Kernel::deviceByName(const std::string& name) {
    const std::string key = lower(name);
    for (auto& d : devices_) {
        if (!d->deleted && lower(d->name) == key) return d.get();
    }
    return nullptr;
}

// Only compares addresses and never reads through object, so a pointer to a dropped device gives
// null. Deleted records still held by a handle are found too; deviceControl() and deleteDevice()
// test the flag themselves.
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
    auto device = std::make_shared<Device>();
    device->name = name != nullptr ? name : "";
    // Rounds up to whole units: with a 16-byte max_align_t, 20 bytes give (20 + 15) / 16 = 2
    // units. A size of 0 gives no units, and DeviceExtension is then null.
    const size_t words = (extensionSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    // The system hands out the extension zero-filled.
    device->extension = std::make_unique<std::max_align_t[]>(words);
    std::memset(device->extension.get(), 0, words * sizeof(std::max_align_t));
    device->extensionSize = extensionSize;
    device->object.DriverObject = driver;
    device->object.DeviceExtension = extensionSize != 0 ? device->extension.get() : nullptr;
    device->object.DeviceType = type;
    device->object.Flags = DO_DEVICE_INITIALIZING;
    // The new device becomes the head of the driver's list, so the list runs from newest to
    // oldest.
    device->object.NextDevice = driver->DeviceObject;
    driver->DeviceObject = &device->object;
    *out = &device->object;
    // Only the shared pointer moves into the vector, so the address already given to the driver
    // stays valid, also when the vector grows.
    devices_.push_back(std::move(device));
    return STATUS_SUCCESS;
}

void Kernel::deleteDevice(DEVICE_OBJECT* object) {
    Device* device = deviceOf(object);
    if (device == nullptr || device->deleted) return;
    device->deleted = true;
    // A timer inside the extension dies with it.
    const auto* first = reinterpret_cast<const uint8_t*>(device->extension.get());
    // timers_ holds plain pointers, and runDueTimers() would read freed memory if one into the
    // extension remained. Timers kept outside the extension are not touched here, so a driver has
    // to cancel those itself.
    for (auto it = timers_.begin(); it != timers_.end();) {
        const auto* at = reinterpret_cast<const uint8_t*>(*it);
        it =
            (at >= first && at < first + device->extensionSize) ? timers_.erase(it) : std::next(it);
    }
    DRIVER_OBJECT* driver = object->DriverObject;
    if (driver != nullptr) {
        // Walks the links and not the objects, so removing the head needs no case of its own. This
        // has to come before the records are dropped, as object lives inside one of them.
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
        return d->deleted && d.use_count() == 1;
    });
}

// The target is not checked here; open() resolves it each time, so a link may be created before
// its device. Deleting a device leaves its links in place until deleteLink() removes them.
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

BOOLEAN Kernel::setTimer(KTIMER* timer, LARGE_INTEGER due, KDPC* dpc) {
    const BOOLEAN wasInserted = timer->Inserted;
    // Negative: relative in 100 ns units; positive: absolute (taken as from clock start).
    const int64_t ms = due.QuadPart < 0 ? clock_.monotonicMs() + (-due.QuadPart) / k100nsPerMs
                                        : due.QuadPart / k100nsPerMs;
    timer->DueMs = ms;
    timer->Dpc = dpc;
    timer->Inserted = 1;
    // Setting a pending timer again just replaces its due time and routine, because the set keeps
    // one entry per timer.
    timers_.insert(timer);
    timerSetSinceWrite_ = true;
    return wasInserted;
}

// Returns nonzero only when the timer was still pending; one that has fired had Inserted cleared
// by runDueTimers().
BOOLEAN Kernel::cancelTimer(KTIMER* timer) {
    const BOOLEAN wasInserted = timer->Inserted;
    timer->Inserted = 0;
    timers_.erase(timer);
    return wasInserted;
}

void Kernel::runDueTimers() {
    const int64_t now = clock_.monotonicMs();
    for (auto it = timers_.begin(); it != timers_.end();) {
        KTIMER* timer = *it;
        if (timer->DueMs > now) {
            ++it;
            continue;
        }
        // The timer leaves the set and is marked idle before its routine runs, so the routine can
        // set the same timer again without that being undone afterwards.
        it = timers_.erase(it);
        timer->Inserted = 0;
        if (KDPC* dpc = timer->Dpc; dpc != nullptr && dpc->DeferredRoutine != nullptr) {
            // Drivers asking for the level inside the routine see DISPATCH_LEVEL. The former level
            // is restored, not PASSIVE_LEVEL, because a port access inside a routine can run
            // further timers from here.
            const KIRQL previous = irql_;
            irql_ = DISPATCH_LEVEL;
            dpc->DeferredRoutine(dpc, dpc->DeferredContext, nullptr, nullptr);
            irql_ = previous;
        }
    }
}

// Collects small costs until they make whole milliseconds, the unit in which the clock sleeps. At
// 1000 ns per port access, the thousandth access sleeps 1 ms; a charge of 2,500,000 ns sleeps 2 ms
// and leaves 500,000 owed.
void Kernel::busTime(int64_t ns) {
    nsOwed_ += ns;
    if (nsOwed_ >= kNsPerMs) {
        const int64_t ms = nsOwed_ / kNsPerMs;
        nsOwed_ -= ms * kNsPerMs;
        clock_.sleep(static_cast<uint32_t>(ms));
    }
    if (!timers_.empty()) runDueTimers();
}

void Kernel::delay(int64_t interval100ns) {
    // Only a negative, relative interval sleeps: -20,000,000 gives 2000 ms. Zero or a positive
    // value goes straight on to the due timers.
    const int64_t ms = interval100ns < 0 ? -interval100ns / k100nsPerMs : 0;
    if (ms > 0) clock_.sleep(static_cast<uint32_t>(ms));
    runDueTimers();
}

void Kernel::stall(ULONG microseconds) {
    // A stall of 50 microseconds adds 50,000 ns, so twenty of them move the clock by 1 ms.
    busTime(static_cast<int64_t>(microseconds) * 1000);
}

uint8_t Kernel::in8(uint16_t port) {
    ++portAccesses_;
    // The value is taken before time is charged, so a timer routine that this access sets off
    // cannot change what the caller gets.
    const uint8_t value = hardware_.readPort8(port);
    afterRead(port, 1, value);
    return value;
}

void Kernel::out8(uint16_t port, uint8_t value) {
    ++portAccesses_;
    // A write may change what a later read shows, so the next read has to count as a first one.
    // Clearing the timer flag as well keeps afterRead() from jumping until a timer is set again.
    lastRead_.reset();
    timerSetSinceWrite_ = false;
    hardware_.writePort8(port, value);
    busTime(kPortAccessNs);
}

uint32_t Kernel::in32(uint16_t port) {
    ++portAccesses_;
    const uint32_t value = hardware_.readPort32(port);
    afterRead(port, 4, value);
    return value;
}

void Kernel::out32(uint16_t port, uint32_t value) {
    ++portAccesses_;
    lastRead_.reset();
    timerSetSinceWrite_ = false;
    hardware_.writePort32(port, value);
    busTime(kPortAccessNs);
}

// All bytes of the access must be steady: a single one that changes with time or reacts to being
// read rules out the jump for the whole access.
bool Kernel::steady(uint16_t port, int width) {
    for (int i = 0; i < width; ++i) {
        if (!hardware_.readIsSteady(static_cast<uint16_t>(port + i))) return false;
    }
    return true;
}

// A poll loop re-reading a register that only a write can change spins
// until a timer's routine ends it: nothing else can. Rather than spend a
// port access per virtual microsecond, the clock moves straight to the
// earliest due time, where the routine runs as it would have. The jump needs
// a timer set since the last write, as a timed wait starts: a loop bounded
// by a read count, started after a write, keeps its exact cost.
void Kernel::afterRead(uint16_t port, int width, uint32_t value) {
    // The first read of a poll loop is only remembered; from the second equal one on, a jump is
    // possible. With the clock at 500 and a timer due at 2500, that second read moves the clock to
    // 2500.
    const bool repeat = lastRead_ && lastRead_->port == port && lastRead_->width == width &&
                        lastRead_->value == value;
    lastRead_ = LastRead{port, width, value};
    if (repeat && timerSetSinceWrite_ && !timers_.empty() && steady(port, width)) {
        // The set is ordered by address and not by time, so finding the earliest due time takes a
        // look at all the timers.
        int64_t due = (*timers_.begin())->DueMs;
        for (const KTIMER* t : timers_) due = std::min(due, t->DueMs);
        if (due > clock_.monotonicMs()) clock_.advanceTo(due);
    }
    // Comes after the jump, because busTime() is what runs the timer that has just come due.
    busTime(kPortAccessNs);
}

// Slot: device number in bits 4..0, function number in bits 7..5.
ULONG Kernel::getBusData(ULONG bus, ULONG slot, void* buffer, ULONG offset, ULONG length) {
    const auto b = static_cast<uint8_t>(bus);
    const auto d = static_cast<uint8_t>(slot & 0x1F);
    const auto f = static_cast<uint8_t>((slot >> 5) & 0x7);
    // The bus is tested in full width because b keeps only its low 8 bits: bus 256 would otherwise
    // be taken for bus 0. A slot of 0x43 means device 3, function 2.
    if (bus > 0xFF || !hardware_.functionPresent(b, d, f)) return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    ULONG done = 0;
    // Stops at the end of the 256-byte configuration space: 10 bytes from offset 250 give 6, and
    // the return value tells the caller so.
    for (; done < length && offset + done < 256; ++done) {
        bytes[done] = hardware_.readConfig8(b, d, f, static_cast<uint8_t>(offset + done));
    }
    return done;
}

ULONG Kernel::setBusData(ULONG bus, ULONG slot, const void* buffer, ULONG offset, ULONG length) {
    const auto b = static_cast<uint8_t>(bus);
    const auto d = static_cast<uint8_t>(slot & 0x1F);
    const auto f = static_cast<uint8_t>((slot >> 5) & 0x7);
    if (bus > 0xFF || !hardware_.functionPresent(b, d, f)) return 0;
    // A configuration write can change what the ports show.
    lastRead_.reset();
    timerSetSinceWrite_ = false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    ULONG done = 0;
    for (; done < length && offset + done < 256; ++done) {
        hardware_.writeConfig8(b, d, f, static_cast<uint8_t>(offset + done), bytes[done]);
    }
    return done;
}

uint64_t Kernel::readMsr(ULONG number) {
    uint64_t value = 0;
    // A missing register would fault the processor; here it reads as zero.
    return hardware_.readMsr(number, value) ? value : 0;
}

NTSTATUS Kernel::deviceObjectPointer(const char* name, FILE_OBJECT** file, DEVICE_OBJECT** device) {
    *file = nullptr;
    *device = nullptr;
    Device* found = name != nullptr ? deviceByName(name) : nullptr;
    if (found == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
    // files_ owns the file object until dereference() is called with it, and its address stays the
    // same when the vector grows. It refers to the device by plain pointer and does not keep it
    // alive; no create request is sent.
    files_.push_back(std::make_unique<FILE_OBJECT>());
    files_.back()->DeviceObject = &found->object;
    *file = files_.back().get();
    *device = &found->object;
    return STATUS_SUCCESS;
}

// Prepares a request for one driver to send to another. The packet waits in builtRequests_, which
// owns it until callDriver() takes it out. The device is only tested for null here; the receiver
// is the one passed to callDriver().
IRP* Kernel::buildRequest(ULONG code, DEVICE_OBJECT* device, void* in, ULONG inLength, void* out,
                          ULONG outLength, BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* iosb) {
    if (device == nullptr) return nullptr;
    auto packet = std::make_unique<Packet>();
    packet->stack.MajorFunction =
        internal != 0 ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    packet->stack.DeviceIoControl = {outLength, inLength, code};
    packet->buffer.assign(std::max(inLength, outLength), 0);
    if (in != nullptr && inLength != 0) std::memcpy(packet->buffer.data(), in, inLength);
    packet->userOut = out;
    packet->userOutLength = outLength;
    packet->irp.UserEvent = event;
    packet->irp.UserIosb = iosb;
    builtRequests_.push_back(std::move(packet));
    return &builtRequests_.back()->irp;
}

NTSTATUS Kernel::callDriver(DEVICE_OBJECT* object, IRP* irp) {
    const auto it = std::find_if(builtRequests_.begin(), builtRequests_.end(),
                                 [irp](const auto& p) { return &p->irp == irp; });
    Device* device = deviceOf(object);
    if (it == builtRequests_.end() || device == nullptr) return STATUS_INVALID_PARAMETER;
    // The packet is taken out of the list before dispatch, so a routine may build and send
    // requests of its own. It is freed on return: the IRP must not be touched after the call, and
    // sending it again gives STATUS_INVALID_PARAMETER.
    std::unique_ptr<Packet> packet = std::move(*it);
    builtRequests_.erase(it);
    const NTSTATUS status = dispatch(*device, *packet);
    if (NT_SUCCESS(status) && packet->userOut != nullptr) {
        // The smaller of the driver's count and the caller's length; the buffer is at least
        // userOutLength long, so the copy stays inside both.
        const auto n = std::min<ULONG_PTR>(packet->irp.IoStatus.Information, packet->userOutLength);
        std::memcpy(packet->userOut, packet->buffer.data(), n);
    }
    return status;
}

// A pointer that is not one of the file objects handed out matches nothing and is ignored.
void Kernel::dereference(void* object) {
    std::erase_if(files_, [object](const auto& f) { return f.get() == object; });
}

// The system's parallel-port driver: one device answering the internal
// port query with the port the firmware reported.
void Kernel::addParallelPort() {
    if (!hardware_.parallelPortBase()) return;
    // Kept apart from drivers_, so it has no id and cannot be unloaded through unloadDriver().
    parport_ = std::make_unique<Driver>();
    parport_->name = "Parport";
    parport_->object.Kernel = &imports_;
    DEVICE_OBJECT* device = nullptr;
    // The extension has room for one pointer, which holds this Kernel. The dispatch routine below
    // is a plain function without captures and gets its Kernel back from there.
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
            // Tested before the copy because the system buffer is only sure to be as long as the
            // larger of the two request lengths.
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
        // Both fields must be set before completion, which copies IoStatus to the sender's block.
        // callDriver() then uses Information as the number of bytes to copy back.
        irp->IoStatus.Status = status;
        irp->IoStatus.Information = bytes;
        kernel.imports()->completeRequest(&kernel, irp, IO_NO_INCREMENT);
        return status;
    };
    device->Flags &= ~DO_DEVICE_INITIALIZING;
}

}  // namespace qmv::kernel
