// The simulated PC: built from a machine description, it stands behind the
// platform interfaces for everything Linux does not have.
#pragma once

#include <memory>
#include <string>

#include "machine/description/MachineDescription.h"
#include "machine/os/SimulatedOs.h"

namespace qmv::machine {

class Machine {
  public:
    explicit Machine(MachineDescription description);

    // A description file, or a folder holding "machine.conf".
    static std::unique_ptr<Machine> load(const std::string& path);
    // The shipped default machine, built into the program.
    static std::unique_ptr<Machine> loadDefault();
    // QMV_MACHINE when set, the default machine otherwise.
    static std::unique_ptr<Machine> fromEnvironment();

    const MachineDescription& description() const { return description_; }
    platform::OsInfo& os() { return os_; }

  private:
    MachineDescription description_;
    SimulatedOs os_;
};

// Text of machines/default/machine.conf, embedded at build time.
extern const char* const kDefaultMachineText;

}  // namespace qmv::machine
