/*
 * Simulates SMBus host controllers at the level of their I/O ports. Port writes load address,
 * command and data into registers, and a trigger write then runs the transfer on the bus through
 * the slave engine before writePort() returns, so a driver that polls finds the result already in
 * the status register. Block and byte-level transfers span several port accesses; flags, an index
 * or a phase kept in the model carry them from one access to the next. Offsets are taken from
 * base_, so the models expect ports inside their own window.
 */
#include "machine/chipsets/HostModels.h"

#include <cstddef>

namespace qmv::machine {

namespace {

namespace ich {
constexpr uint8_t kInterrupt = 0x02;
constexpr uint8_t kDeviceError = 0x04;
constexpr uint8_t kByteDone = 0x80;
constexpr uint8_t kStart = 0x40;
constexpr uint8_t kLastByte = 0x20;
// Protocol numbers are compared after start() shifts control bits 2 to 4 down: control 0x48 is the
// start bit plus (0x48 >> 2) & 7 = 2, byte data.
constexpr uint8_t kByteData = 2;
constexpr uint8_t kWordData = 3;
constexpr uint8_t kBlock = 5;
}  // namespace ich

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

namespace nv {
constexpr uint8_t kDone = 0x80;
// Error codes are combined with kDone, so a failed transfer still counts as completed: a missing
// acknowledge reads 0x90, an unknown protocol 0x92.
constexpr uint8_t kNoAck = 0x10;
constexpr uint8_t kUnknownProtocol = 0x12;
constexpr uint8_t kReadByte = 0x07;
constexpr uint8_t kReadWord = 0x09;
constexpr uint8_t kWriteByte = 0x06;
constexpr uint8_t kWriteWord = 0x08;
}  // namespace nv

namespace sis {
constexpr uint8_t kDone = 0x08;
constexpr uint8_t kDeviceError = 0x02;
constexpr uint8_t kStart = 0x10;
constexpr uint8_t kKill = 0x20;
constexpr uint8_t kWordData = 3;
constexpr uint16_t kData0 = 8;
constexpr uint16_t kData1 = 9;
constexpr uint16_t kDataPort = 0x10;
}  // namespace sis

namespace ali {
constexpr uint8_t kStart = 0x40;
constexpr uint8_t kProtocolMask = 0x38;
// Unlike the ICH protocol numbers these stay in their bit position: control 0x50 masked with 0x38
// gives 0x10, byte data.
constexpr uint8_t kByteData = 0x10;
constexpr uint8_t kWordData = 0x18;
constexpr uint8_t kBlock = 0x28;
constexpr uint8_t kLastByte = 0x40;
}  // namespace ali

namespace amd {
constexpr uint8_t kSent = 0x01;
constexpr uint8_t kMaster = 0x02;
constexpr uint8_t kNack = 0x10;
constexpr uint8_t kDataReady = 0x40;
// Bits a driver can clear by writing ones. The missing-acknowledge bit is among them; sent, master
// and data-ready are not, and change only with the phase.
constexpr uint8_t kClearable = 0x38;
constexpr uint8_t kStart = 0x01;
constexpr uint8_t kStop = 0x02;
}  // namespace amd

}  // namespace

// ---- ICH-style -------------------------------------------------------------

uint8_t IchHostModel::readPort(uint16_t port) {
    switch (port - base_) {
        case 0:
            return status_;
        case 2:
            // The transfer has already run inside the control write, so the start bit never reads
            // back as set.
            return static_cast<uint8_t>(control_ & ~ich::kStart);
        case 3:
            return command_;
        case 4:
            return address_;
        case 5:
            return data0_;
        case 6:
            return data1_;
        case 7:
            return blockData_;
        default:
            return 0;
    }
}

void IchHostModel::writePort(uint16_t port, uint8_t value) {
    switch (port - base_) {
        case 0: {
            // Acknowledging the byte-done bit is what moves a block read forward. The test must
            // come before the clearing, which wipes the bit, and nextBlockByte() after it, or the
            // byte-done bit it raises for the next byte would be cleared at once.
            const bool consumed = (status_ & ich::kByteDone) != 0 && (value & ich::kByteDone) != 0;
            status_ &= static_cast<uint8_t>(~value);
            if (consumed && blockRead_) nextBlockByte();
            break;
        }
        case 2:
            // Stored even without the start bit, because nextBlockByte() looks in control_ for the
            // last-byte bit, which a driver can set in the middle of a block.
            control_ = value;
            if ((value & ich::kStart) != 0) start(value);
            break;
        case 3:
            command_ = value;
            break;
        case 4:
            address_ = value;
            break;
        case 5:
            data0_ = value;
            break;
        case 6:
            data1_ = value;
            break;
        case 7:
            blockData_ = value;
            if (blockWrite_) {
                // Block bytes go to consecutive slave registers from command_ on: with command
                // 0x10 the third byte lands in 0x12. The count in data0_ is not consulted, so the
                // block runs until a write fails or another start ends it.
                const auto reg = static_cast<uint8_t>(command_ + blockIndex_++);
                if (engine_.writeByte(address_, reg, value)) {
                    status_ |= ich::kByteDone;
                } else {
                    status_ |= ich::kDeviceError;
                    blockWrite_ = false;
                }
            }
            break;
        default:
            break;
    }
}

// Runs the transfer the registers describe; address, command and outgoing data must be in place
// before the start bit is written. Bit 0 of the address selects a read. A block still running is
// dropped first, and a protocol other than the three handled ends in a device error.
void IchHostModel::start(uint8_t control) {
    const uint8_t protocol = (control >> 2) & 0x07;
    const bool read = (address_ & 1) != 0;
    blockRead_ = blockWrite_ = false;
    bool ok = false;
    if (protocol == ich::kByteData) {
        ok = read ? engine_.readByte(address_, command_, data0_)
                  : engine_.writeByte(address_, command_, data0_);
    } else if (protocol == ich::kWordData) {
        // Data 0 is the low byte: 0x34 and 0x12 make 0x1234. The local word keeps the data
        // registers unchanged when a read fails.
        uint16_t word = static_cast<uint16_t>(data0_ | data1_ << 8);
        ok = read ? engine_.readWord(address_, command_, word)
                  : engine_.writeWord(address_, command_, word);
        if (ok && read) {
            data0_ = static_cast<uint8_t>(word);
            data1_ = static_cast<uint8_t>(word >> 8);
        }
    } else if (protocol == ich::kBlock) {
        // A block write sends nothing at its start, so an absent slave has to be detected here
        // rather than by a failed transfer.
        if (!engine_.present(address_)) {
            status_ |= ich::kDeviceError;
            return;
        }
        blockIndex_ = 0;
        if (read) {
            blockRead_ = true;
            ok = engine_.readByte(address_, command_, blockData_);
            status_ |= ich::kByteDone;
        } else {
            blockWrite_ = true;  // each byte written to the data register goes out
        }
        return;
    }
    // The interrupt bit marks a finished transfer; a missing slave only
    // raises the error bit.
    status_ |= ok ? ich::kInterrupt : ich::kDeviceError;
}

// Called when the driver acknowledges a block byte. The last-byte bit refers to the byte just
// acknowledged: for three bytes from command 0x20, start() fetches 0x20, two acknowledgements
// fetch 0x21 and 0x22, and the third, with the bit set, ends the block with the interrupt bit and
// no further read.
void IchHostModel::nextBlockByte() {
    if ((control_ & ich::kLastByte) != 0) {
        blockRead_ = false;
        status_ |= ich::kInterrupt;
        return;
    }
    ++blockIndex_;
    engine_.readByte(address_, static_cast<uint8_t>(command_ + blockIndex_), blockData_);
    status_ |= ich::kByteDone;
}

// ---- SCH-style -------------------------------------------------------------

uint8_t SchHostModel::readPort(uint16_t port) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) return static_cast<uint8_t>(control_ & ~sch::kStart);
    if (off == 1) return status_;
    if (off >= sch::kBlockBuffer) return block_[off - sch::kBlockBuffer];
    return regs_[off];
}

void SchHostModel::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) {
        control_ = value;
        // A control write without the start bit ends a block write; later writes to the buffer are
        // then only stored.
        if ((value & sch::kStart) != 0)
            start();
        else
            blockWrite_ = false;
    } else if (off == 1) {
        status_ &= static_cast<uint8_t>(~value);
    } else if (off >= sch::kBlockBuffer) {
        // The place in the buffer picks the slave register, so order does not matter: with command
        // 0x10, a write to offset 0x23 goes to register 0x13. Bytes put in the buffer before the
        // start are kept there but not sent.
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
    } else {
        regs_[off] = value;
    }
}

// Works from control_ and regs_, so the control byte must be stored before the call. Unlike the
// ICH model, it fetches a whole block read at once into the buffer, and the driver then reads it
// without further handshakes.
void SchHostModel::start() {
    const uint8_t address = regs_[4];
    const uint8_t command = regs_[5];
    const bool read = (address & 1) != 0;
    bool ok = false;
    switch (control_ & sch::kProtocolMask) {
        case sch::kByteData:
            ok = read ? engine_.readByte(address, command, regs_[6])
                      : engine_.writeByte(address, command, regs_[6]);
            break;
        case sch::kWordData: {
            uint16_t word = static_cast<uint16_t>(regs_[6] | regs_[7] << 8);
            ok = read ? engine_.readWord(address, command, word)
                      : engine_.writeWord(address, command, word);
            if (ok && read) {
                regs_[6] = static_cast<uint8_t>(word);
                regs_[7] = static_cast<uint8_t>(word >> 8);
            }
            break;
        }
        case sch::kBlock:
            ok = engine_.present(address);
            if (ok && read) {
                // The count written to data 0 is capped at the buffer size: 40 reads 32 bytes, and
                // 0 reads none yet still reports done if the slave is present.
                const std::size_t n = regs_[6] < sch::kBlockSize ? regs_[6] : sch::kBlockSize;
                for (std::size_t i = 0; i < n; ++i) {
                    engine_.readByte(address, static_cast<uint8_t>(command + i), block_[i]);
                }
            }
            // For a block write the done bit raised below only says that the slave is present; the
            // data follows as the buffer is written, and each byte reports its own result.
            blockWrite_ = ok && !read;
            break;
        default:
            break;
    }
    // Bits are added to what is there, so a result from an earlier transfer stays visible until
    // the driver writes ones to clear it.
    status_ |= ok ? sch::kDone : sch::kDeviceError;
}

// ---- NVIDIA ----------------------------------------------------------------

uint8_t NvidiaHostModel::readPort(uint16_t port) {
    return regs_[(port - base_) % kSpan];
}

void NvidiaHostModel::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>((port - base_) % kSpan);
    if (off == 1) {
        // Writing ones clears status bits: writing 0x90 to a status of 0x90 leaves 0.
        regs_[1] &= static_cast<uint8_t>(~value);
        return;
    }
    regs_[off] = value;
    // The protocol register is the trigger, so address, command and data must be written before
    // it. A hanging host keeps the written value but leaves the status alone, and a driver polling
    // for completion sees no change.
    if (off != 0 || hangs_) return;
    const uint8_t address = regs_[2];
    const uint8_t command = regs_[3];
    bool ok = false;
    uint16_t word = static_cast<uint16_t>(regs_[4] | regs_[5] << 8);
    // The protocol value alone decides the direction here; bit 0 of the address is not looked at.
    switch (value) {
        case nv::kReadByte:
            ok = engine_.readByte(address, command, regs_[4]);
            break;
        case nv::kReadWord:
            ok = engine_.readWord(address, command, word);
            if (ok) {
                regs_[4] = static_cast<uint8_t>(word);
                regs_[5] = static_cast<uint8_t>(word >> 8);
            }
            break;
        case nv::kWriteByte:
            ok = engine_.writeByte(address, command, regs_[4]);
            break;
        case nv::kWriteWord:
            ok = engine_.writeWord(address, command, word);
            break;
        default:
            regs_[1] = nv::kDone | nv::kUnknownProtocol;
            return;
    }
    // The status is replaced, not added to, so an old error does not survive a new transfer.
    regs_[1] = ok ? nv::kDone : nv::kDone | nv::kNoAck;
}

// ---- SiS -------------------------------------------------------------------

uint8_t* SisHostModel::dataRegister(uint16_t off) {
    // The 0x0968 variant has one data port taking low, then high byte; its
    // +8 / +9 hold no data.
    if (dataPort_) return off == sis::kDataPort ? &data_[portIndex_++ % 2] : nullptr;
    if (off == sis::kData0) return &data_[0];
    if (off == sis::kData1) return &data_[1];
    return nullptr;
}

uint8_t SisHostModel::readPort(uint16_t port) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) return status_;
    if (off == 2) return 0;  // never busy between transfers
    // With the single data port, dataRegister() also advances the byte pointer, for reads and
    // writes alike, so it must be called just once per port access.
    if (uint8_t* data = dataRegister(off)) return *data;
    return regs_[off];
}

void SisHostModel::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) {
        status_ &= static_cast<uint8_t>(~value);
        return;
    }
    if (uint8_t* data = dataRegister(off)) {
        *data = value;
        return;
    }
    regs_[off] = value;
    // A new address starts a new transfer set-up: the data port's byte
    // pointer goes back to the low byte.
    if (off == 4) portIndex_ = 0;
    if (off != 3) return;
    // Kill is tested before start: a value with both bits clears the status and runs nothing.
    if ((value & sis::kKill) != 0) {
        status_ = 0;
        return;
    }
    if ((value & sis::kStart) == 0) return;
    // Writing the data bytes moved the pointer, so it returns to the low byte here and the driver
    // reads a word result in low, high order.
    portIndex_ = 0;
    const uint8_t address = regs_[4];
    const uint8_t command = regs_[5];
    const bool read = (address & 1) != 0;
    // Any protocol number other than 3 is carried out as a byte transfer.
    const bool word = (value & 0x07) == sis::kWordData;
    bool ok = false;
    if (word) {
        uint16_t w = static_cast<uint16_t>(data_[0] | data_[1] << 8);
        ok = read ? engine_.readWord(address, command, w) : engine_.writeWord(address, command, w);
        if (ok && read) {
            data_[0] = static_cast<uint8_t>(w);
            data_[1] = static_cast<uint8_t>(w >> 8);
        }
    } else {
        ok = read ? engine_.readByte(address, command, data_[0])
                  : engine_.writeByte(address, command, data_[0]);
    }
    status_ = ok ? sis::kDone : sis::kDeviceError;
}

// ---- ALi -------------------------------------------------------------------

uint8_t AliHostModel::readPort(uint16_t port) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    return off == 0 ? status_ : regs_[off];
}

void AliHostModel::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    switch (off) {
        case 0:
            // During a block read a write to the status register, whatever its value, asks for the
            // next byte. If the last-byte bit is set in +1 the block ends instead, and +7 keeps
            // the byte already fetched.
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
            // The start bit runs a transfer; a control write without it abandons a block in either
            // direction.
            if ((value & ali::kStart) != 0)
                start(value);
            else
                blockRead_ = blockWrite_ = false;
            break;
        case 7:
            regs_[7] = value;
            // Register +7 has two roles. While a block write runs, a byte written here goes to the
            // next slave register; otherwise it sets the first register of a block, so it must be
            // written before the start.
            if (blockWrite_) {
                const auto reg = static_cast<uint8_t>(blockCommand_ + blockIndex_++);
                status_ = engine_.writeByte(regs_[3], reg, value) ? kReady : kDeviceError;
                // After a failure the block is over, and the next byte written to +7 is taken as a
                // block command again.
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

void AliHostModel::start(uint8_t control) {
    const uint8_t protocol = control & ali::kProtocolMask;
    // The last-byte bit is dropped at the start, so a driver has to set it after starting the
    // block, even for a block of one byte.
    regs_[1] = 0;
    if (protocol == ali::kBlock) {
        // For blocks the slave address is in +3, which holds the command in byte and word
        // transfers; those take their address from +4.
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
    const uint8_t address = regs_[4];
    const uint8_t command = regs_[3];
    const bool read = (address & 1) != 0;
    bool ok = false;
    if (protocol == ali::kWordData) {
        uint16_t w = static_cast<uint16_t>(regs_[5] | regs_[6] << 8);
        ok = read ? engine_.readWord(address, command, w) : engine_.writeWord(address, command, w);
        if (ok && read) {
            regs_[5] = static_cast<uint8_t>(w);
            regs_[6] = static_cast<uint8_t>(w >> 8);
        }
    } else if (protocol == ali::kByteData) {
        ok = read ? engine_.readByte(address, command, regs_[5])
                  : engine_.writeByte(address, command, regs_[5]);
    }
    // An unhandled protocol leaves ok false and so ends like an absent slave, with the error bit
    // and without ready.
    status_ = ok ? kReady : kDeviceError;
}

// ---- AMD -------------------------------------------------------------------

uint8_t AmdHostModel::readPort(uint16_t port) {
    switch (port - base_) {
        case 0: {
            uint8_t value = 0xFF;
            // Reading the data port has a side effect: it fetches the next slave register. With
            // command 0x20, successive reads return registers 0x20, 0x21 and so on; outside the
            // reading phase the port gives 0xFF.
            if (phase_ == Phase::Reading) {
                engine_.readByte(address_, static_cast<uint8_t>(command_ + index_++), value);
            }
            return value;
        }
        case 1:
            return status_;
        case 3:
            return control_;
        default:
            return 0;
    }
}

void AmdHostModel::writePort(uint16_t port, uint8_t value) {
    switch (port - base_) {
        case 0:
            // The meaning of a data byte depends on the phase: after a start it is the address,
            // then the command, then data. A register read therefore takes two starts: one with
            // the write address to set command_, and one with the read address, which keeps
            // command_ and sets index_ back to 0. In the idle and reading phases a written byte is
            // ignored.
            if (phase_ == Phase::Address) {
                address_ = value;
                index_ = 0;
                if (!engine_.present(value)) {
                    status_ = amd::kMaster | amd::kNack;
                    phase_ = Phase::Idle;
                } else if ((value & 1) != 0) {
                    phase_ = Phase::Reading;
                    status_ = amd::kMaster | amd::kDataReady;
                } else {
                    phase_ = Phase::Command;
                    status_ = amd::kMaster | amd::kSent | amd::kDataReady;
                }
            } else if (phase_ == Phase::Command) {
                command_ = value;
                haveCommand_ = true;
                phase_ = Phase::Writing;
                status_ = amd::kMaster | amd::kSent | amd::kDataReady;
            } else if (phase_ == Phase::Writing) {
                const auto reg = static_cast<uint8_t>(command_ + index_++);
                status_ = engine_.writeByte(address_, reg, value)
                              ? amd::kMaster | amd::kSent | amd::kDataReady
                              : amd::kMaster | amd::kNack;
            }
            break;
        case 1:
            // Only the clearable bits react: writing 0xFF to a status of 0x12 leaves 0x02.
            status_ &= static_cast<uint8_t>(~(value & amd::kClearable));
            break;
        case 3:
            control_ = value;
            // Stop is tested first and wins when both bits are set. A start is accepted in any
            // phase, which lets a driver change from writing the command to reading without a
            // stop.
            if ((value & amd::kStop) != 0) {
                phase_ = Phase::Idle;
                status_ = 0;
                haveCommand_ = false;
            } else if ((value & amd::kStart) != 0) {
                phase_ = Phase::Address;
                status_ = amd::kMaster | amd::kDataReady;
            }
            break;
        default:
            break;
    }
}

}  // namespace qmv::machine
