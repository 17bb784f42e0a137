/*
 * A driver is an entry function called with a driver object: loadDriver runs it and files the
 * record under a new id, loadImage first fetches it from a shared library, and unloadDriver undoes
 * both. Drivers reach the kernel through the imports set in their object. An image must stay
 * mapped while its code can still be called, so closing the library comes last.
 */
#include <dlfcn.h>

#include "platform/kernel/KernelObjects.h"

namespace qmv::kernel {

Kernel::Kernel(platform::Clock& clock, KernelHardware& hardware)
    : clock_(clock), hardware_(hardware), imports_(makeImports(this)) {
    addParallelPort();
}

// unloadDriver erases the entry it is given, so taking the first one each time ends with an empty
// map.
Kernel::~Kernel() {
    while (!drivers_.empty()) unloadDriver(drivers_.begin()->first);
}

NTSTATUS Kernel::loadDriver(ImageEntry entry, const std::string& name, int& id) {
    auto driver = std::make_unique<Driver>();
    driver->name = name;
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
    // A failed load neither writes id nor uses up a number.
    id = nextId_++;
    drivers_[id] = std::move(driver);
    return status;
}

NTSTATUS Kernel::loadImage(const std::filesystem::path& file, int& id) {
    // RTLD_LOCAL keeps the equally named entry exports of several images apart; RTLD_NOW makes an
    // unresolved function fail here instead of at its first call inside the driver.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
    auto entry = reinterpret_cast<ImageEntry>(dlsym(library, kImageEntryExport));
    if (entry == nullptr) {
        dlclose(library);
        return STATUS_INVALID_PARAMETER;
    }
    const NTSTATUS status = loadDriver(entry, file.stem().string(), id);
    if (!NT_SUCCESS(status)) {
        dlclose(library);
        return status;
    }
    drivers_[id]->library = library;
    return status;
}

void Kernel::unloadDriver(int id) {
    const auto it = drivers_.find(id);
    if (it == drivers_.end()) return;
    Driver& driver = *it->second;
    // The driver's own routine runs first, while its devices still exist for it to delete.
    if (driver.object.DriverUnload != nullptr) driver.object.DriverUnload(&driver.object);
    // What the driver left behind goes with it; open handles see a gone device.
    for (auto& d : devices_) {
        if (!d->deleted && d->object.DriverObject == &driver.object) deleteDevice(&d->object);
    }
    // driver refers into the entry erased next, so the library handle is copied out beforehand.
    void* library = driver.library;
    drivers_.erase(it);
    if (library != nullptr) dlclose(library);
}

}  // namespace qmv::kernel
