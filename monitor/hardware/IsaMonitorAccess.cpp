/*
 * Reads monitor registers by writing an index to one port and fetching the byte from the other, if
 * asked after switching to bank 0.
 */
#include "monitor/hardware/IsaMonitorAccess.h"

namespace qmv::monitor {

using namespace isa;

uint8_t IsaMonitorAccess::readBank0(uint8_t index) {
    ports_.out(kIndexPort, kBankSelect);
    // Clears the low three bits, which select the bank: 0x85 becomes 0x80.
    const auto selectBank0 = static_cast<uint8_t>(ports_.in(kDataPort)&kKeepNonBankBits);
    ports_.out(kDataPort, selectBank0);
    return read(index);
}

uint8_t IsaMonitorAccess::read(uint8_t index) {
    ports_.out(kIndexPort, index);
    return ports_.in(kDataPort);
}

}  // namespace qmv::monitor
