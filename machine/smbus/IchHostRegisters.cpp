/*
 * Decides what a register write changes and whether the bus has work to do. When write() returns
 * true, the caller must run the step and report back: complete() for a transfer that ended,
 * blockOpened() for a block that found its slave, then blockByteRead() or blockByteSent() for its
 * further bytes. A start raises the busy bit, and without that report it would stay up until a
 * kill.
 */
#include "machine/smbus/IchHostRegisters.h"

namespace qmv::machine {

using namespace ich_smbus;

bool IchHostRegisters::write(uint8_t offset, uint8_t value, IchBusStep& step) {
    switch (offset) {
        case kStatus: {
            // Clearing byte-done hands a block read its next byte.
            const bool consumed = (status_ & value & kByteDone) != 0;
            // The byte-done bit had to be examined before this clears it. Busy is outside the
            // mask, so a program can't clear it here.
            status_ = static_cast<uint8_t>(status_ & ~(value & kWriteClearable));
            if (!consumed || !blockRead_) return false;
            // The program marks the last byte before it acknowledges that byte; the
            // acknowledgement then ends the read with an interrupt and no further bus step.
            if ((control_ & kLastByte) != 0) {
                blockRead_ = false;
                status_ |= kInterrupt;
                return false;
            }
            ++blockIndex_;
            step = IchBusStep{IchBusStep::Kind::NextBlockByte, 0, address_,
                              static_cast<uint8_t>(command_ + blockIndex_), 0};
            return true;
        }
        case kControl:
            control_ = value;
            if ((value & kKill) != 0 && busy()) {
                // Otherwise a later status read would finish the countdown and add the result of
                // the killed transaction.
                busyReadsLeft_ = 0;
                status_ = static_cast<uint8_t>((status_ & ~kHostBusy) | kFailed);
                return false;
            }
            if ((value & kStart) == 0 || busy() || options_.stuckBusy) return false;
            // A block write has no closing step of its own after its last byte, so the next start
            // closes it.
            blockRead_ = blockWrite_ = false;
            status_ |= kHostBusy;
            step = IchBusStep{IchBusStep::Kind::Start, static_cast<uint8_t>(value & kProtocolMask),
                              address_, command_, static_cast<uint16_t>(data0_ | data1_ << 8)};
            return true;
        default:
            break;
    }
    // Status and control were handled above, which is why a kill still works here.
    if (busy()) return false;  // registers are latched while a transaction runs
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
        case kBlockData:
            blockData_ = value;
            if (blockWrite_) {
                // The first byte goes to the command's own register: with command 0x20, bytes go
                // to 0x20, 0x21 and so on.
                const auto reg = static_cast<uint8_t>(command_ + blockIndex_++);
                step = IchBusStep{IchBusStep::Kind::BlockByteOut, 0, address_, reg, value};
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

void IchHostRegisters::complete(bool acknowledged, uint16_t data) {
    // A write keeps the data registers as the program set them, and a byte read leaves data 1
    // alone.
    if (acknowledged && (address_ & 0x01) != 0) {
        data0_ = static_cast<uint8_t>(data);
        if ((control_ & kProtocolMask) == kProtocolWordData)
            data1_ = static_cast<uint8_t>(data >> 8);
    }
    if (options_.echoMismatch) command_ = static_cast<uint8_t>(~command_);
    // The interrupt bit marks a finished transfer; a missing slave only
    // raises the error bit.
    resultBits_ = acknowledged ? kInterrupt : kDeviceError;
    // The result waits in resultBits_ while status reads count down: with busyPolls 3, the third
    // read shows it.
    busyReadsLeft_ = options_.busyPolls;
    if (busyReadsLeft_ == 0) status_ = static_cast<uint8_t>((status_ & ~kHostBusy) | resultBits_);
}

void IchHostRegisters::blockOpened(bool read, uint8_t firstByte) {
    // A block skips the busy phase, since a busy host would ignore writes to the block data
    // register.
    status_ = static_cast<uint8_t>(status_ & ~kHostBusy);
    blockIndex_ = 0;
    if (read) {
        blockRead_ = true;
        blockByteRead(firstByte);
    } else {
        blockWrite_ = true;  // each byte written to the data register goes out
    }
}

void IchHostRegisters::blockByteRead(uint8_t byte) {
    blockData_ = byte;
    status_ |= kByteDone;
}

void IchHostRegisters::blockByteSent(bool acknowledged) {
    if (acknowledged) {
        status_ |= kByteDone;
    } else {
        status_ |= kDeviceError;
        blockWrite_ = false;
    }
}

}  // namespace qmv::machine
