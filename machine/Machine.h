// The simulated PC: built from a machine description, it stands behind the
// platform interfaces for everything Linux does not have.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "machine/description/MachineDescription.h"
#include "machine/os/SimulatedOs.h"
// Hardware and services of the simulated PC.
#include "machine/board/Board.h"
#include "machine/services/ServiceDatabase.h"
#include "machine/storage/Storage.h"
// Chipset SMBus hosts and the kernel for the bus driver.
#include "machine/chipsets/Chipset.h"
#include "machine/chipsets/DriverKernel.h"
// The storage box with its indicator, and the system's registry and COM.
#include "machine/os/SimulatedCom.h"
#include "machine/os/SimulatedRegistry.h"
#include "machine/storagebox/StatusIndicator.h"
#include "machine/storagebox/StorageBox.h"
#include "platform/clock/Clock.h"

namespace qmv::machine {

class Machine {
  public:
    explicit Machine(MachineDescription description);

    // A description file, or a folder holding "machine.conf".
    static std::unique_ptr<Machine> load(const std::string& path);
    // The shipped default machine, built into the program.
    static std::unique_ptr<Machine> loadDefault();
    // The run's machine: the path when given, the default machine when empty.
    static std::unique_ptr<Machine> forRun(const std::string& path);

    const MachineDescription& description() const { return description_; }
    platform::OsInfo& os() { return os_; }

    // Hardware and services of the simulated PC.
    Board& board() { return *board_; }
    // The device models follow this clock (time zero until attached).
    void attachClock(const platform::Clock& clock) { board_->time().attach(&clock); }
    // A hardware reset: every device model back to its power-on state, the
    // PCI configuration space as the firmware left it. What runs on the
    // machine (the kernel, its drivers, the services) and the disks are
    // not touched.
    void reset();
    // Where the services live; set before the first use of services().
    void setStateFolder(std::filesystem::path folder);
    ServiceDatabase& services();
    // Disks and RAID controllers behind the physical drive names.
    Storage& storage() { return *storage_; }

    // Chipset SMBus hosts and the kernel for the bus driver.
    Chipset& chipset() { return *chipset_; }
    DriverKernel& driverKernel() { return *driverKernel_; }

    // The system's registry and component runtime.
    SimulatedRegistry& registry() { return *registry_; }
    SimulatedCom& com() { return *com_; }
    // The storage box and its status indicator; null when not described.
    StorageBox* storageBox() { return storageBox_.get(); }
    StatusIndicator* statusIndicator() { return statusIndicator_.get(); }

  private:
    void installDescribedServices();

    MachineDescription description_;
    SimulatedOs os_;
    // Hardware and services of the simulated PC.
    std::unique_ptr<Board> board_;
    std::filesystem::path stateFolder_;
    std::unique_ptr<ServiceDatabase> services_;
    std::unique_ptr<Storage> storage_;
    // Chipset SMBus hosts and the kernel for the bus driver.
    std::unique_ptr<Chipset> chipset_;
    std::unique_ptr<DriverKernel> driverKernel_;
    std::unique_ptr<SimulatedRegistry> registry_;
    std::unique_ptr<SimulatedCom> com_;
    std::unique_ptr<StorageBox> storageBox_;
    std::unique_ptr<StatusIndicator> statusIndicator_;
};

// Text of machines/default/machine.conf, embedded at build time.
extern const char* const kDefaultMachineText;

}  // namespace qmv::machine
