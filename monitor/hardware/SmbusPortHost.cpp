/*
 * Runs single-byte transfers on the host: load the address, command and data registers, clear the
 * status, then let runStarted do the start and the waits. Each wait gives up after kMaxPolls port
 * reads, so a stuck host ends in a failure return and not in a hang.
 */
#include "monitor/hardware/SmbusPortHost.h"

namespace qmv::monitor {

using namespace smbus;

template <typename Done>
bool SmbusPortHost::pollUntil(uint16_t port, Done done) {
    for (uint32_t i = 0; i < kMaxPolls; ++i) {
        if (done(ports_.in(port))) return true;
    }
    return false;
}

bool SmbusPortHost::runStarted(uint16_t base) {
    // The host must be idle before the start. An unbound library reads 0xFF, so this wait runs out
    // and nothing is started.
    if (!pollUntil(base + kStatus, [](uint8_t s) { return s == 0x00; })) return false;
    ports_.out(base + kControl, kStartByteData);
    if (!pollUntil(base + kControl, [](uint8_t c) { return c == kByteDataIdle; })) return false;
    return pollUntil(base + kStatus, [](uint8_t s) { return (s & kDone) != 0; });
}

int SmbusPortHost::writeByte(uint8_t data, uint16_t base, uint8_t command, uint8_t address) {
    ports_.out(base + kAddress, address);
    ports_.out(base + kCommand, command);
    ports_.out(base + kData0, data);
    ports_.out(base + kStatus, kClearAllStatus);
    if (!runStarted(base)) return 0;
    clock_.sleep(kAfterWriteMs);
    return 1;
}

uint8_t SmbusPortHost::readByte(uint16_t base, uint8_t command, uint8_t address) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // The bit is added, not ORed, so address must be the even write form: 0x5A becomes 0x5B.
        ports_.out(base + kAddress, static_cast<uint8_t>(address + kReadBit));
        ports_.out(base + kCommand, command);
        ports_.out(base + kStatus, kClearAllStatus);
        // A wait that ran out ends the read at once; only a wrong echo leads to another attempt.
        if (!runStarted(base)) return kFailedRead;
        const uint8_t data = ports_.in(base + kData0);
        const uint8_t echo = ports_.in(base + kCommand);
        ports_.out(base + kStatus, kClearStatusKeepBusy);
        ports_.out(base + kControl, 0x00);
        // A command register that does not echo ours means the host ran
        // someone else's transaction: try again.
        if (echo == command) return data;
    }
    return kFailedRead;
}

}  // namespace qmv::monitor
