// Register access to the banked sensor chip on the SMBus host at 0xF040:
// the bank number goes to the chip's register 0x00 first.
#pragma once

#include <cstdint>

#include "monitor/hardware/SmbusPortHost.h"

namespace qmv::monitor {

namespace banked {
inline constexpr uint8_t kBankRegister = 0x00;
}

class BankedChipAccess {
  public:
    // address: the chip's 8-bit SMBus address (the chip code, 0x50).
    BankedChipAccess(SmbusPortHost& host, uint8_t address) : host_(host), address_(address) {}

    // Always 1: the bank write is not checked; a failed read stores 0xFF.
    int access(uint8_t bank, uint8_t reg, uint8_t& value, bool write);
    uint8_t read(uint8_t bank, uint8_t reg) {
        uint8_t value = 0;
        access(bank, reg, value, false);
        return value;
    }

  private:
    SmbusPortHost& host_;
    uint8_t address_;
};

}  // namespace qmv::monitor
