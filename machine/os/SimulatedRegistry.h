// The simulated system's registry: the keys of HKEY_LOCAL_MACHINE that the
// machine description lists, one section per key:
//
//   [registry SYSTEM\CurrentControlSet\Services\Disk\Enum]
//   Count = dword:2
//   0 = IDE\DiskQMV_SSD_120\5&1a2b3c&0&0.0.0
//
// "dword:N" values are integers, all others strings.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "machine/description/MachineDescription.h"
#include "platform/com/Registry.h"

namespace qmv::machine {

class SimulatedRegistry final : public platform::Registry {
  public:
    using Value = std::variant<std::uint32_t, std::string>;
    using Key = std::map<std::string, Value>;

    explicit SimulatedRegistry(const MachineDescription& description);

    std::unique_ptr<platform::RegistryKey> openLocalMachine(const std::string& path) override;

  private:
    // Paths in upper case: the registry ignores case.
    std::map<std::string, Key> keys_;
};

}  // namespace qmv::machine
