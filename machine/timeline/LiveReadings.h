// Which readings of a description come from this computer's own sensors and
// have no value now, so a run can say at its start what the kernel does not
// offer instead of leaving a user to guess why a reading fails.
#pragma once

#include <string>

#include "machine/description/MachineDescription.h"

namespace qmv::machine {

// Whether any reading of the description comes from this computer's sensors:
// then the monitor reads the kernel's values itself, not the chip's registers.
bool readsThisComputer(const MachineDescription& description);

// "[sensor-chip] fan2, volt-12; [isa-monitor] vcore": each live timeline
// without a value, by section in the description's order; empty when none.
std::string liveReadingsWithoutValue(const MachineDescription& description);

}  // namespace qmv::machine
