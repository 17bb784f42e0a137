/*
 * Carries commands to a controller by writing scrambled blocks to a sector of one of its drives
 * and reading the answer from the same sector. transact is the core: it numbers a command, writes
 * it, checks the reply and repeats until one fits or the attempts run out; both send overloads end
 * in it. selectJmbMailbox picks the sector from the partition layout. A JmbSavedSector held around
 * the conversation gives the sector its own contents back afterwards.
 */
#include "jmb39x/JmbChannel.h"

#include <algorithm>
#include <cstring>

#include "jmb39x/JmbFlavour.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::jmb39x {

namespace {

// Partition-table fields the mailbox choice reads.
namespace table {
inline constexpr uint32_t FirstEntryBoot = 446;
inline constexpr uint32_t FirstEntryType = 450;
inline constexpr uint32_t FirstEntryStart = 454;
inline constexpr uint8_t ProtectiveType = 0xEE;
inline constexpr uint32_t Signature = 510;
inline constexpr char GptSignature[] = "EFI PART";
inline constexpr uint32_t GptFirstEntryStart = 32;
inline constexpr uint8_t AppleMap[4] = {0x45, 0x52, 0x02, 0x00};
inline constexpr int AppleMailbox = 63;
}  // namespace table

// A choice at or below this becomes the fallback. Sector 11 is the lowest that a partition table
// can yield; it starts at byte 5632, above the 5120 that writeJmbSector enforces.
inline constexpr int kHighestSmallMailbox = 10;

}  // namespace

bool readJmbSector(platform::DeviceHandle* handle, int64_t offset, uint8_t* buffer,
                   uint32_t length) {
    if (handle == nullptr || buffer == nullptr || offset < 0 || !handle->seek(offset)) return false;
    uint32_t done = 0;
    return handle->read(buffer, length, done) && done == length;
}

bool writeJmbSector(platform::DeviceHandle* handle, int64_t offset, const uint8_t* buffer,
                    uint32_t length) {
    if (handle == nullptr || buffer == nullptr || offset < kJmbLowestWritableOffset) return false;
    if (!handle->seek(offset)) return false;
    uint32_t done = 0;
    return handle->write(buffer, length, done) && done == length;
}

void sendJmbWake(platform::DeviceHandle* handle, int64_t offset, int type) {
    // The result of the write is dropped; whether the controller woke shows only when it answers a
    // later command.
    JmbBlock block;
    buildJmbWake(type, block);
    writeJmbSector(handle, offset, block.data(), kJmbBlockSize);
}

uint32_t selectJmbMailbox(platform::DeviceHandle* handle, int attempt) {
    const int fallback = static_cast<int>(kJmbDefaultMailbox) - attempt;
    JmbBlock sector;
    if (!readJmbSector(handle, 0, sector.data(), kJmbBlockSize))
        return static_cast<uint32_t>(fallback);
    int result = fallback;
    const bool protective = sector[table::FirstEntryBoot] == 0 &&
                            sector[table::FirstEntryType] == table::ProtectiveType &&
                            sector[table::FirstEntryStart] == 1;
    if (protective) {
        if (!readJmbSector(handle, kJmbBlockSize, sector.data(), kJmbBlockSize))
            return static_cast<uint32_t>(fallback);
        if (std::memcmp(sector.data(), table::GptSignature, 8) == 0) {
            if (!readJmbSector(handle, 2 * kJmbBlockSize, sector.data(), kJmbBlockSize))
                return static_cast<uint32_t>(fallback);
            // Only the low byte of the start counts. A start of 34 gives mailbox 33, while 2048
            // (0x800) reads as 0 and gives 39.
            const int start = sector[table::GptFirstEntryStart];
            result = (start < 2 ? static_cast<int>(kJmbDefaultMailbox) : start - 1) - attempt;
        }
    } else if (sector[table::Signature] == 0x55 && sector[table::Signature + 1] == 0xAA) {
        const int start = sector[table::FirstEntryStart];
        int lba = start - 1;
        // A start byte of 0 or 1 would give -1 or 0, which the last check turns into the fallback
        // unless the flavour supplies a value here.
        if (kFlavour.mbrSmallStartGives != 0 && start < 2) lba = kFlavour.mbrSmallStartGives;
        result = std::min(lba, kFlavour.mbrHighest) - attempt;
    } else if (std::memcmp(sector.data(), table::AppleMap, 4) == 0) {
        result = table::AppleMailbox - attempt;
    }
    if (result <= kHighestSmallMailbox) result = fallback;
    return static_cast<uint32_t>(result);
}

uint32_t JmbChannel::nextSequence() {
    // Numbers run up to kFlavour.sequenceLimit and then go back to 1, so stepping never yields 0.
    const uint32_t current = sequence_;
    sequence_ = sequence_ < kFlavour.sequenceLimit ? sequence_ + 1 : 1;
    return current;
}

bool JmbChannel::transact(platform::DeviceHandle* handle, int64_t offset, const uint8_t* command,
                          uint32_t length, JmbReply* reply) {
    if (command == nullptr || handle == nullptr || length < 2) return false;
    const JmbCommandId id{command[0], command[1]};
    // One number serves all attempts, so a retry repeats the same command instead of issuing a new
    // one.
    const uint32_t sequence = nextSequence();
    JmbReply scratch;
    JmbReply& data = reply != nullptr ? *reply : scratch;
    JmbBlock block;
    for (int attempt = 1; attempt <= kJmbTransactionAttempts; ++attempt) {
        if (attempt > 1) clock_.sleep(kFlavour.attemptPauseMs);
        // Built anew for each attempt, because scrambling works in place and a reply may have
        // overwritten the block.
        buildJmbCommand(command, length, sequence, flag34, block);
        jmbScramble(block.data(), block.data(), kJmbBlockSize);
        if (!writeJmbSector(handle, offset, block.data(), kJmbBlockSize)) {
            if (!kFlavour.retryFailedWrite) return false;
            continue;
        }
        // This command has no answer to read, so a completed write is success and the reply stays
        // untouched.
        if (id.cls == jmb_command::NoReply.cls && id.code == jmb_command::NoReply.code) return true;
        if (!readJmbSector(handle, offset, block.data(), kJmbBlockSize)) continue;
        jmbScramble(block.data(), block.data(), kJmbBlockSize);
        if (checkJmbReply(block, sequence, id, data, leadByte_)) return true;
    }
    return false;
}

bool JmbChannel::send(platform::DeviceHandle* handle, int64_t offset, JmbCommandId id,
                      JmbReply& reply) {
    return send(handle, offset, id, nullptr, 0, reply);
}

bool JmbChannel::send(platform::DeviceHandle* handle, int64_t offset, JmbCommandId id,
                      const uint8_t* params, uint32_t count, JmbReply& reply) {
    uint8_t command[2 + 16] = {id.cls, id.code};
    // The cap is the room left after class and code; further parameters are dropped.
    count = std::min<uint32_t>(count, 16);
    if (count > 0) std::memcpy(command + 2, params, count);
    return transact(handle, offset, command, 2 + count, &reply);
}

void JmbChannel::wakeUp(platform::DeviceHandle* handle, int64_t offset) {
    for (int type : kJmbWakeOrder) sendJmbWake(handle, offset, type);
}

// The handle must outlive this object, since the destructor writes through it. A null handle or a
// failed read leaves saved_ false, and restore then writes nothing.
JmbSavedSector::JmbSavedSector(platform::DeviceHandle* handle, std::string drive, uint32_t lba)
    : handle_(handle), drive_(std::move(drive)), lba_(lba) {
    saved_ = readJmbSector(handle_, int64_t{lba_} * kJmbBlockSize, contents_.data(), kJmbBlockSize);
}

void JmbSavedSector::restore() {
    if (!saved_) return;
    // Cleared before the write, so the destructor does not write again after an explicit restore,
    // even a failed one.
    saved_ = false;
    if (!writeJmbSector(handle_, int64_t{lba_} * kJmbBlockSize, contents_.data(), kJmbBlockSize)) {
        platform::outputDebugString("JMB39X: mailbox sector " + std::to_string(lba_) + " of " +
                                    drive_ + " could not be written back");
    }
}

}  // namespace qmv::jmb39x
