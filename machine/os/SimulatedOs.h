// The operating system facts of the simulated PC, from its [os] section.
#pragma once

#include "machine/description/MachineDescription.h"
#include "platform/system/OsInfo.h"

namespace qmv::machine {

class SimulatedOs final : public platform::OsInfo {
  public:
    explicit SimulatedOs(const MachineDescription& description);

    platform::OsVersionInfo version() const override { return version_; }
    bool hasNativeSystemInfo() const override { return hasNativeSystemInfo_; }
    platform::SystemInfo nativeSystemInfo() const override { return native_; }
    platform::SystemInfo systemInfo() const override;

  private:
    platform::OsVersionInfo version_;
    platform::SystemInfo native_;
    bool hasNativeSystemInfo_ = true;
};

}  // namespace qmv::machine
