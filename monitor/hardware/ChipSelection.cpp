/*
 * Decides at start-up which chip code the monitor runs with. The two port probes come first, and
 * the driver path is asked only when both find nothing; its verdict then decides whether start-up
 * goes on.
 */
#include "monitor/hardware/ChipSelection.h"

#include "monitor/hardware/BankedChipReaders.h"
#include "monitor/hardware/ChipCodes.h"
#include "monitor/hardware/IsaMonitorReaders.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

int probePortIoChips(BankedChipAccess& banked, IsaMonitorAccess& isa) {
    const uint8_t vendor = banked.read(0, chip50::kVendorId);
    const uint8_t id = banked.read(0, chip50::kChipId);
    // Both identification bytes must match; once they do, the ISA ports are not touched.
    if (vendor == chip50::kVendorIdValue && id == chip50::kChipIdValue) return chip::kBankedSmbus;
    if (isa.readBank0(isa::kChipId) == isa::kChipIdValue) return chip::kIsaMonitor;
    return chip::kNone;
}

bool selectSensorChip(BankedChipAccess& banked, IsaMonitorAccess& isa,
                      const DriverChipDetection& driverPath, int& chipCode) {
    // Set before probing, so the driver path starts from 0x50 and a null driverPath leaves it
    // there.
    chipCode = chip::kBankedSmbus;
    if (const int found = probePortIoChips(banked, isa); found != chip::kNone) {
        chipCode = found;
        return true;
    }
    if (driverPath) return driverPath(chipCode);
    // Without a bus driver this is the driver-open failure: go on with 0x50.
    platform::outputDebugString(kDriverOpenFailedDebug);
    return true;
}

}  // namespace qmv::monitor
