// The mailbox channel to a controller through one drive handle: positioned
// sector I/O, the wake-up sequence, command transactions with retries, the
// choice of the mailbox sector, and keeping the sector's own contents.
#pragma once

#include <cstdint>
#include <string>

#include "jmb39x/JmbBlocks.h"
#include "platform/clock/Clock.h"
#include "platform/devices/Device.h"

namespace qmv::jmb39x {

// Writes below this byte offset would reach the partition tables and boot code.
inline constexpr int64_t kJmbLowestWritableOffset = 5120;
inline constexpr uint32_t kJmbDefaultMailbox = 39;
inline constexpr int kJmbTransactionAttempts = 3;

bool readJmbSector(platform::DeviceHandle* handle, int64_t offset, uint8_t* buffer,
                   uint32_t length);
bool writeJmbSector(platform::DeviceHandle* handle, int64_t offset, const uint8_t* buffer,
                    uint32_t length);
void sendJmbWake(platform::DeviceHandle* handle, int64_t offset, int type);
// The mailbox LBA of a drive; attempt counts down from it (RaidInfo's retries).
uint32_t selectJmbMailbox(platform::DeviceHandle* handle, int attempt = 0);

class JmbChannel {
  public:
    explicit JmbChannel(platform::Clock& clock) : clock_(clock) {}

    bool transact(platform::DeviceHandle* handle, int64_t offset, const uint8_t* command,
                  uint32_t length, JmbReply* reply);
    // A command of class and code with optional one-byte parameter (twice:
    // the builder places it where the command expects it).
    bool send(platform::DeviceHandle* handle, int64_t offset, JmbCommandId id, JmbReply& reply);
    bool send(platform::DeviceHandle* handle, int64_t offset, JmbCommandId id,
              const uint8_t* params, uint32_t count, JmbReply& reply);
    void wakeUp(platform::DeviceHandle* handle, int64_t offset);

    uint32_t sequence() const { return sequence_; }
    void setSequence(uint32_t sequence) { sequence_ = sequence; }
    uint8_t leadByte() const { return leadByte_; }
    // The library flag that class 3 code 4 carries.
    bool flag34 = false;
    platform::Clock& clock() { return clock_; }

  private:
    uint32_t nextSequence();

    platform::Clock& clock_;
    uint32_t sequence_ = 1;
    uint8_t leadByte_ = 0;
};

// Keeps a mailbox sector's contents across a conversation and writes them
// back at its end; a failed write-back is reported on the debug output.
class JmbSavedSector {
  public:
    JmbSavedSector(platform::DeviceHandle* handle, std::string drive, uint32_t lba);
    ~JmbSavedSector() { restore(); }
    JmbSavedSector(const JmbSavedSector&) = delete;
    JmbSavedSector& operator=(const JmbSavedSector&) = delete;

    bool saved() const { return saved_; }
    void restore();

  private:
    platform::DeviceHandle* handle_;
    std::string drive_;
    uint32_t lba_;
    bool saved_ = false;
    JmbBlock contents_{};
};

}  // namespace qmv::jmb39x
