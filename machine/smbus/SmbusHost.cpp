#include "machine/smbus/SmbusHost.h"

namespace qmv::machine {

uint8_t SmbusHost::readPort(uint16_t port) {
    return registers_.read(static_cast<uint8_t>(port - base_));
}

void SmbusHost::writePort(uint16_t port, uint8_t value) {
    const auto started = registers_.write(static_cast<uint8_t>(port - base_), value);
    if (!started) return;
    uint8_t data = started->data;
    // Only the byte-data protocol reaches the bus; anything else is refused
    // as a device error, which the program sees like a missing device.
    const bool acknowledged = started->protocol == smbus_host::kProtocolByteData &&
                              bus_.byteData(started->address, started->command, data);
    registers_.complete(acknowledged, data);
}

}  // namespace qmv::machine
