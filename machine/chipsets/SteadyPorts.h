// Port ranges of a port space whose reads have no side effect and whose
// values change only through port writes (the chipset's SMBus hosts, which
// finish a transfer as soon as it is started). The kernel uses this to let a
// poll loop that can only be ended by its timer jump to the timer.
//
// The chipset registers its hosts here and the driver kernel of the same
// port space asks; both are built on one board, neither knows the other.
#pragma once

#include <cstdint>

#include "machine/ports/PortSpace.h"

namespace qmv::machine::steady_ports {

void add(const PortSpace& space, uint16_t first, uint32_t count, const void* owner);
// Forgets every range the owner added.
void remove(const void* owner);
bool contains(const PortSpace& space, uint16_t port);

}  // namespace qmv::machine::steady_ports
