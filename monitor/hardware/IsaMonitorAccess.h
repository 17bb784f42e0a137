// Index/data access to the ISA hardware monitor at ports 0x295 / 0x296.
#pragma once

#include <cstdint>

#include "monitor/hardware/PortAccess.h"

namespace qmv::monitor {

namespace isa {
inline constexpr uint16_t kIndexPort = 0x295;
inline constexpr uint16_t kDataPort = 0x296;
inline constexpr uint8_t kBankSelect = 0x4E;
inline constexpr uint8_t kKeepNonBankBits = 0xF8;
}  // namespace isa

class IsaMonitorAccess {
  public:
    explicit IsaMonitorAccess(PortAccess& ports) : ports_(ports) {}

    // Selects bank 0, keeping the other bits of the bank register, then reads.
    uint8_t readBank0(uint8_t index);
    // Reads in whatever bank is selected.
    uint8_t read(uint8_t index);

  private:
    PortAccess& ports_;
};

}  // namespace qmv::monitor
