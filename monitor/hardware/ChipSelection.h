// Which sensor chip the board carries, probed at start-up in a fixed order:
// the banked chip on the SMBus host, then the ISA monitor, then (through the
// bus driver) the driver-path chips.
#pragma once

#include <functional>

#include "monitor/hardware/BankedChipAccess.h"
#include "monitor/hardware/IsaMonitorAccess.h"

namespace qmv::monitor {

inline constexpr const char* kDriverOpenFailedDebug = "GQMV: Load Drel library fail!!";

// 0x50 or 0xC1 when one of the two port-I/O probes answers; 0 when neither does.
int probePortIoChips(BankedChipAccess& banked, IsaMonitorAccess& isa);

// The driver path's part of selection: sets the chip code, or returns false
// when start-up must end. Null while the bus driver path does not exist.
using DriverChipDetection = std::function<bool(int& chipCode)>;

// Sets chipCode by the probes; false when start-up must end.
bool selectSensorChip(BankedChipAccess& banked, IsaMonitorAccess& isa,
                      const DriverChipDetection& driverPath, int& chipCode);

}  // namespace qmv::monitor
