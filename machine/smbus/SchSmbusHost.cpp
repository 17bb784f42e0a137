/*
 * Serves byte, word and block transfers from a register set with a block buffer, all within the
 * port write that causes them. A control write with the start bit calls start(), which takes the
 * address, command and data from the registers written before. A block read fills the buffer at
 * once, while a block write is merely opened and sends each byte as the program stores it in the
 * buffer.
 */
#include "machine/smbus/SchSmbusHost.h"

#include <cstddef>

namespace qmv::machine {

namespace {

namespace sch {
constexpr uint8_t kDone = 0x01;
constexpr uint8_t kDeviceError = 0x02;
constexpr uint8_t kStart = 0x10;
constexpr uint8_t kProtocolMask = 0x07;
constexpr uint8_t kByteData = 2;
constexpr uint8_t kWordData = 3;
constexpr uint8_t kBlock = 5;
constexpr uint16_t kBlockBuffer = 0x20;
constexpr std::size_t kBlockSize = 32;
}  // namespace sch

}  // namespace

uint8_t SchSmbusHost::readPort(uint16_t port) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) return static_cast<uint8_t>(control_ & ~sch::kStart);
    if (off == 1) return status_;
    if (off >= sch::kBlockBuffer) return block_[off - sch::kBlockBuffer];
    // Between the data registers and the block buffer nothing is decoded.
    return off < regs_.size() ? regs_[off] : 0;
}

void SchSmbusHost::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) {
        control_ = value;
        // A control write without the start bit closes an open block write; later buffer writes
        // are then just stored.
        if ((value & sch::kStart) != 0)
            start();
        else
            blockWrite_ = false;
    } else if (off == 1) {
        status_ &= static_cast<uint8_t>(~value);
    } else if (off >= sch::kBlockBuffer) {
        // The place in the buffer, not the order of writing, picks the slave register: with
        // command 0x10, a byte at offset 0x23 goes to register 0x13.
        const std::size_t i = off - sch::kBlockBuffer;
        block_[i] = value;
        if (blockWrite_) {
            if (engine_.writeByte(regs_[4], static_cast<uint8_t>(regs_[5] + i), value)) {
                status_ |= sch::kDone;
            } else {
                status_ |= sch::kDeviceError;
                blockWrite_ = false;
            }
        }
    } else if (off < regs_.size()) {
        regs_[off] = value;
    }
}

void SchSmbusHost::start() {
    const uint8_t address = regs_[4];
    const uint8_t command = regs_[5];
    const bool read = (address & 1) != 0;
    bool ok = false;
    switch (control_ & sch::kProtocolMask) {
        case sch::kByteData:
            ok = engine_.byteData(address, command, regs_[6]);
            break;
        case sch::kWordData:
            ok = engine_.wordData(address, command, regs_[6], regs_[7]);
            break;
        case sch::kBlock:
            ok = engine_.present(address);
            if (ok && read) {
                // Data 0 holds the count, cut to the buffer's size: 40 reads 32 bytes, and 0 reads
                // none but still reports done.
                const std::size_t n = regs_[6] < sch::kBlockSize ? regs_[6] : sch::kBlockSize;
                for (std::size_t i = 0; i < n; ++i) {
                    engine_.readByte(address, static_cast<uint8_t>(command + i), block_[i]);
                }
            }
            // Buffer bytes go out only after a block start with the read bit clear has found its
            // slave.
            blockWrite_ = ok && !read;
            break;
        default:
            break;
    }
    // Result bits add up until the program clears them by writing ones, so an old error can stand
    // beside a new done. An unknown protocol ends as a device error.
    status_ |= ok ? sch::kDone : sch::kDeviceError;
}

}  // namespace qmv::machine
