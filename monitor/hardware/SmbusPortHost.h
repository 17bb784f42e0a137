// Byte-data transactions on the SMBus host at I/O 0xF040, driven from user
// mode through port accesses. Every wait is a bounded count of status reads.
#pragma once

#include <cstdint>

#include "monitor/hardware/PortAccess.h"
#include "platform/clock/Clock.h"

namespace qmv::monitor {

namespace smbus {
inline constexpr uint16_t kHostBase = 0xF040;
inline constexpr uint16_t kStatus = 0;
inline constexpr uint16_t kControl = 2;
inline constexpr uint16_t kCommand = 3;
inline constexpr uint16_t kAddress = 4;
inline constexpr uint16_t kData0 = 5;

inline constexpr uint8_t kClearAllStatus = 0xFF;
inline constexpr uint8_t kClearStatusKeepBusy = 0xFE;
inline constexpr uint8_t kStartByteData = 0x48;
inline constexpr uint8_t kByteDataIdle = 0x08;  // the control register once started
inline constexpr uint8_t kDone = 0x02;
inline constexpr uint8_t kReadBit = 0x01;
inline constexpr uint32_t kMaxPolls = 0xFFFF;
inline constexpr int kReadAttempts = 5;
inline constexpr uint32_t kAfterWriteMs = 10;
inline constexpr uint8_t kFailedRead = 0xFF;
}  // namespace smbus

class SmbusPortHost {
  public:
    SmbusPortHost(PortAccess& ports, platform::Clock& clock) : ports_(ports), clock_(clock) {}

    // 1 when done, 0 when a wait ran out.
    int writeByte(uint8_t data, uint16_t base, uint8_t command, uint8_t address);
    // The byte, 0xFF on failure.
    uint8_t readByte(uint16_t base, uint8_t command, uint8_t address);

  private:
    // Status idle, start, control back to byte-data, done: false when a wait ran out.
    bool runStarted(uint16_t base);
    template <typename Done>
    bool pollUntil(uint16_t port, Done done);

    PortAccess& ports_;
    platform::Clock& clock_;
};

}  // namespace qmv::monitor
