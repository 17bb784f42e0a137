// A kernel driver of the simulated system: what starting its service runs.
#pragma once

#include <string>

namespace qmv::machine {

class KernelDriver {
  public:
    virtual ~KernelDriver() = default;
    virtual void load() = 0;
    virtual void unload() = 0;
};

}  // namespace qmv::machine
