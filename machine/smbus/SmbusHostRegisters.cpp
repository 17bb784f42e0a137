/*
 * Plays a host transaction in two phases. A start in write() sets busy and hands back the request;
 * the caller runs it and must answer with complete(), which stores the outcome. Status reads then
 * count down before the result bits replace the busy bit.
 */
#include "machine/smbus/SmbusHostRegisters.h"

namespace qmv::machine {

using namespace smbus_host;

uint8_t SmbusHostRegisters::readStatus() {
    // The busy bit is only added to the returned value; status_ itself stays clear, so write() has
    // to test this fault separately.
    if (faults_.stuckBusy) return static_cast<uint8_t>(status_ | kHostBusy);
    if (busyReadsLeft_ > 0) {
        // The transaction finishes after the program has watched it for a while.
        if (--busyReadsLeft_ == 0) {
            // With busyPolls_ at 3, two reads show busy and the third already shows the result.
            status_ = static_cast<uint8_t>((status_ & ~kHostBusy) | resultBits_);
        }
    }
    return status_;
}

uint8_t SmbusHostRegisters::read(uint8_t offset) {
    switch (offset) {
        case kStatus:
            return readStatus();
        case kControl:
            return static_cast<uint8_t>(control_ & ~kStart);  // start reads back clear
        case kCommand:
            return command_;
        case kAddress:
            return address_;
        case kData0:
            return data0_;
        case kData1:
            return data1_;
        default:
            return 0x00;
    }
}

std::optional<SmbusTransaction> SmbusHostRegisters::write(uint8_t offset, uint8_t value) {
    const bool busy = (status_ & kHostBusy) != 0;
    switch (offset) {
        case kStatus:
            // The busy bit is outside the mask, so writing 0xFF clears the results but not a
            // running transaction.
            status_ = static_cast<uint8_t>(status_ & ~(value & kWriteClearable));
            return std::nullopt;
        case kControl:
            control_ = value;
            if ((value & kKill) != 0 && busy) {
                // Stops the countdown, or a later status read would add the pending result to the
                // failed bit.
                busyReadsLeft_ = 0;
                status_ = static_cast<uint8_t>((status_ & ~kHostBusy) | kFailed);
                return std::nullopt;
            }
            if ((value & kStart) == 0 || busy || faults_.stuckBusy) return std::nullopt;
            status_ = static_cast<uint8_t>(status_ | kHostBusy);
            return SmbusTransaction{static_cast<uint8_t>(value & kProtocolMask), address_, command_,
                                    data0_};
        default:
            break;
    }
    if (busy) return std::nullopt;  // registers are latched while a transaction runs
    switch (offset) {
        case kCommand:
            command_ = value;
            break;
        case kAddress:
            address_ = value;
            break;
        case kData0:
            data0_ = value;
            break;
        case kData1:
            data1_ = value;
            break;
        default:
            break;
    }
    return std::nullopt;
}

void SmbusHostRegisters::complete(bool acknowledged, uint8_t data) {
    if (acknowledged && (address_ & 0x01) != 0) data0_ = data;
    // The transaction already carries its own copy of the command, so the slave saw the unaltered
    // byte.
    if (faults_.echoMismatch) command_ = static_cast<uint8_t>(~command_);
    resultBits_ = acknowledged ? kInterrupt : kDeviceError;
    busyReadsLeft_ = busyPolls_;
    if (busyReadsLeft_ == 0) status_ = static_cast<uint8_t>((status_ & ~kHostBusy) | resultBits_);
}

}  // namespace qmv::machine
