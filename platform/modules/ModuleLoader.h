// Run-time modules: a library loaded by path, its exports resolved by name.
// Relative paths are taken from the folder the program starts in, which is
// the program's own folder (as its shortcuts set it); Windows separators are
// accepted.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/modules/PortIoBus.h"
#include "platform/modules/StorageBoxLink.h"

namespace qmv::platform {

class Module {
  public:
    virtual ~Module() = default;
    // The export's address, null when the module has none by that name.
    virtual void* symbol(const std::string& name) = 0;
};

class ModuleLoader {
  public:
    virtual ~ModuleLoader() = default;
    // Null when the file is missing or is not a loadable library.
    virtual std::unique_ptr<Module> load(const std::string& path) = 0;
};

// dlopen/dlsym. A module that exports the port-I/O attach entry is handed
// the process's port bus (see setPortIoBus) right after loading, one that
// exports the storage box attach entry the box link (setStorageBoxLink).
class DlModuleLoader final : public ModuleLoader {
  public:
    explicit DlModuleLoader(std::filesystem::path startFolder)
        : startFolder_(std::move(startFolder)) {}
    std::unique_ptr<Module> load(const std::string& path) override;

    std::filesystem::path resolve(const std::string& path) const;

  private:
    std::filesystem::path startFolder_;
};

// The port bus of the machine this process runs on; null detaches.
void setPortIoBus(const QmvPortIoBus* bus);
const QmvPortIoBus* portIoBus();
// The storage box attached to the machine this process runs on; null detaches.
void setStorageBoxLink(const QmvStorageBoxLink* link);

}  // namespace qmv::platform
