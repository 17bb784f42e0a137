/*
 * Turns register writes into SMBus transfers that run to their end inside the write itself, so a
 * status read afterwards already shows the outcome. A control write with the start bit goes to
 * start(), which runs a byte or word transfer or opens a block. An open block then moves on
 * through later writes: to the status register for reading, to the block data register for
 * writing.
 */
#include "machine/smbus/AliSmbusHost.h"

namespace qmv::machine {

namespace {

namespace ali {
constexpr uint8_t kStart = 0x40;
constexpr uint8_t kProtocolMask = 0x38;
constexpr uint8_t kByteData = 0x10;
constexpr uint8_t kWordData = 0x18;
constexpr uint8_t kBlock = 0x28;
constexpr uint8_t kLastByte = 0x40;
}  // namespace ali

}  // namespace

uint8_t AliSmbusHost::readPort(uint16_t port) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    return off == 0 ? status_ : regs_[off];
}

void AliSmbusHost::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    switch (off) {
        case 0:
            // During a block read a status write asks for the next byte. With command 0x10,
            // start() fetched register 0x10 and the first status write fetches 0x11; with the
            // last-byte mark set it ends the read instead.
            if (blockRead_) {
                if ((regs_[1] & ali::kLastByte) != 0) {
                    blockRead_ = false;
                } else {
                    ++blockIndex_;
                    engine_.readByte(regs_[3], static_cast<uint8_t>(blockCommand_ + blockIndex_),
                                     regs_[7]);
                }
            }
            // Clearing leaves the host ready; a failed block stays failed.
            if ((status_ & kDeviceError) == 0 || (value & kDeviceError) != 0) status_ = kReady;
            break;
        case 2:
            regs_[2] = value;
            if ((value & ali::kStart) != 0)
                start(value);
            else
                blockRead_ = blockWrite_ = false;
            break;
        case 7:
            regs_[7] = value;
            // The same register takes the block's command before the start and its data
            // afterwards. A finished block write must be closed by a control write without the
            // start bit, or the next command goes out as data.
            if (blockWrite_) {
                const auto reg = static_cast<uint8_t>(blockCommand_ + blockIndex_++);
                status_ = engine_.writeByte(regs_[3], reg, value) ? kReady : kDeviceError;
                if (status_ != kReady) blockWrite_ = false;
            } else {
                blockCommand_ = value;
            }
            break;
        default:
            regs_[off] = value;
            break;
    }
}

void AliSmbusHost::start(uint8_t control) {
    const uint8_t protocol = control & ali::kProtocolMask;
    // A last-byte mark left from an earlier block would end a new block read at its first status
    // write.
    regs_[1] = 0;
    if (protocol == ali::kBlock) {
        const uint8_t address = regs_[3];
        if (!engine_.present(address)) {
            status_ = kDeviceError;
            return;
        }
        blockIndex_ = 0;
        if ((address & 1) != 0) {
            blockRead_ = true;
            engine_.readByte(address, blockCommand_, regs_[7]);
        } else {
            blockWrite_ = true;
        }
        status_ = kReady;
        return;
    }
    // Byte and word transfers keep the address at +4 and the command at +3, where a block has its
    // address.
    const uint8_t address = regs_[4];
    const uint8_t command = regs_[3];
    bool ok = false;
    if (protocol == ali::kWordData) {
        ok = engine_.wordData(address, command, regs_[5], regs_[6]);
    } else if (protocol == ali::kByteData) {
        ok = engine_.byteData(address, command, regs_[5]);
    }
    status_ = ok ? kReady : kDeviceError;
}

}  // namespace qmv::machine
