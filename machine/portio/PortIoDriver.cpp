/*
 * Gives the library a table of plain functions whose context pointer leads back to this driver, so
 * each access checks loaded_ at the moment it is made. The table holds this object's own address:
 * a copy of the driver would carry a table that still leads to the first one.
 */
#include "machine/portio/PortIoDriver.h"

namespace qmv::machine {

PortIoDriver::PortIoDriver(PortSpace& ports, PhysicalMemory& memory)
    : ports_(ports), memory_(memory), bus_{this, &readPort, &writePort, &readPhysical} {}

uint8_t PortIoDriver::readPort(void* context, uint16_t port) {
    auto* self = static_cast<PortIoDriver*>(context);
    return self->loaded_ ? self->ports_.read(port) : PortSpace::kFloatingBus;
}

void PortIoDriver::writePort(void* context, uint16_t port, uint8_t value) {
    auto* self = static_cast<PortIoDriver*>(context);
    if (self->loaded_) self->ports_.write(port, value);
}

int PortIoDriver::readPhysical(void* context, uint32_t address, uint32_t* value) {
    auto* self = static_cast<PortIoDriver*>(context);
    if (!self->loaded_ || value == nullptr) return 0;
    return self->memory_.readWord(address, *value) ? 1 : 0;
}

}  // namespace qmv::machine
