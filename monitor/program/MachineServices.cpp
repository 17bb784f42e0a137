#include "monitor/program/MachineServices.h"

#include "platform/system/Host.h"

namespace qmv::monitor {

MachineServices::MachineServices(machine::Machine& pc, platform::Application& app)
    : pc_(pc),
      services_{platform::realHost(), pc.os(), app},
      modules_(platform::realHost().programFolder()),
      system_{&pc.services(), &modules_, &pc.registry(), &pc.com()} {
    pc.attachClock(app.clock());
    // The port-I/O library reaches the machine through the bus its loader
    // hands it; the storage box's library through this link.
    platform::setPortIoBus(pc.board().portIoDriver().bus());
    platform::setStorageBoxLink(pc.storageBox() != nullptr ? pc.storageBox()->link() : nullptr);
    services_.system = &system_;
}

}  // namespace qmv::monitor
