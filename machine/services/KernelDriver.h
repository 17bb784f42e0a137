// A kernel driver of the simulated system: what starting its service runs.
#pragma once

#include <cstdint>
#include <string>

namespace qmv::machine {

class KernelDriver {
  public:
    virtual ~KernelDriver() = default;
    // Loads the driver for a service whose binary path is binaryPath; returns
    // 0, or the error the service start fails with.
    virtual uint32_t load(const std::string& binaryPath) = 0;
    virtual void unload() = 0;
};

}  // namespace qmv::machine
