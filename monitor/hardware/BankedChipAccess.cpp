/*
 * Reaches a register of the banked chip in two SMBus transfers: the bank number first, then the
 * register's byte, read or written.
 */
#include "monitor/hardware/BankedChipAccess.h"

namespace qmv::monitor {

int BankedChipAccess::access(uint8_t bank, uint8_t reg, uint8_t& value, bool write) {
    host_.writeByte(bank, smbus::kHostBase, banked::kBankRegister, address_);
    if (write) {
        host_.writeByte(value, smbus::kHostBase, reg, address_);
    } else {
        value = host_.readByte(smbus::kHostBase, reg, address_);
    }
    return 1;
}

}  // namespace qmv::monitor
