// The system registry, read-only: keys of HKEY_LOCAL_MACHINE opened for
// reading, their integer and string values by name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qmv::platform {

class RegistryKey {
  public:
    virtual ~RegistryKey() = default;
    // Nothing when the value is missing or of another kind.
    virtual std::optional<std::uint32_t> readInteger(const std::string& name) = 0;
    virtual std::optional<std::string> readString(const std::string& name) = 0;
};

class Registry {
  public:
    virtual ~Registry() = default;
    // Null when the key does not exist or cannot be read.
    virtual std::unique_ptr<RegistryKey> openLocalMachine(const std::string& path) = 0;
};

}  // namespace qmv::platform
