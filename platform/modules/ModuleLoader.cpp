/*
 * Loads shared libraries by path and hands them the process's port bus and box link. The setters
 * only store the pointers; load() passes on whatever they hold at that moment, null included, so
 * they belong before the load. A module found through resolve() stays open as long as its DlModule
 * lives.
 */
#include "platform/modules/ModuleLoader.h"

#include <dlfcn.h>

#include <algorithm>

namespace qmv::platform {

namespace {

const QmvPortIoBus* gPortIoBus = nullptr;
const QmvStorageBoxLink* gStorageBoxLink = nullptr;

class DlModule final : public Module {
  public:
    explicit DlModule(void* handle) : handle_(handle) {}
    // Addresses obtained from symbol() must not be used after this, as the library may be
    // unmapped.
    ~DlModule() override { dlclose(handle_); }
    DlModule(const DlModule&) = delete;
    DlModule& operator=(const DlModule&) = delete;

    void* symbol(const std::string& name) override { return dlsym(handle_, name.c_str()); }

  private:
    void* handle_;
};

}  // namespace

void setPortIoBus(const QmvPortIoBus* bus) {
    gPortIoBus = bus;
}

const QmvPortIoBus* portIoBus() {
    return gPortIoBus;
}

void setStorageBoxLink(const QmvStorageBoxLink* link) {
    gStorageBoxLink = link;
}

std::filesystem::path DlModuleLoader::resolve(const std::string& path) const {
    std::string unixPath = path;
    std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
    std::filesystem::path p(unixPath);
    // With start folder /opt/app, "..\lib\a.so" becomes /opt/lib/a.so. The dots are folded as
    // text, without consulting symbolic links.
    return p.is_absolute() ? p.lexically_normal() : (startFolder_ / p).lexically_normal();
}

std::unique_ptr<Module> DlModuleLoader::load(const std::string& path) {
    const std::filesystem::path file = resolve(path);
    // dlopen would search the library path for a bare name; only the file counts.
    if (!std::filesystem::is_regular_file(file)) return nullptr;
    // RTLD_NOW makes unresolved functions fail here rather than at their first call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto module = std::make_unique<DlModule>(handle);
    if (void* attach = module->symbol(QMV_PORTIO_ATTACH_EXPORT)) {
        reinterpret_cast<QmvPortIoAttachFn>(attach)(gPortIoBus);
    }
    if (void* attach = module->symbol(QMV_STORAGE_BOX_ATTACH_EXPORT)) {
        reinterpret_cast<QmvStorageBoxAttachFn>(attach)(gStorageBoxLink);
    }
    return module;
}

}  // namespace qmv::platform
