/*
 * Runs a whole transfer when the program writes the protocol register, so address, command and
 * write data must be in place before that. The protocol value alone chooses between read and write
 * here, and the status register holds the outcome when the write returns.
 */
#include "machine/smbus/NvidiaSmbusHost.h"

namespace qmv::machine {

namespace {

namespace nv {
constexpr uint8_t kDone = 0x80;
constexpr uint8_t kNoAck = 0x10;
constexpr uint8_t kUnknownProtocol = 0x12;
constexpr uint8_t kReadByte = 0x07;
constexpr uint8_t kReadWord = 0x09;
constexpr uint8_t kWriteByte = 0x06;
constexpr uint8_t kWriteWord = 0x08;
}  // namespace nv

}  // namespace

uint8_t NvidiaSmbusHost::readPort(uint16_t port) {
    return regs_[(port - base_) % kSpan];
}

void NvidiaSmbusHost::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>((port - base_) % kSpan);
    if (off == 1) {
        // Ones clear status bits: writing 0x90 removes both done and the missing acknowledge.
        regs_[1] &= static_cast<uint8_t>(~value);
        return;
    }
    regs_[off] = value;
    // A hanging host stores the protocol but leaves the status untouched, so a program polling for
    // done waits in vain.
    if (off != 0 || hangs_) return;
    const uint8_t address = regs_[2];
    const uint8_t command = regs_[3];
    bool ok = false;
    uint16_t word = static_cast<uint16_t>(regs_[4] | regs_[5] << 8);
    switch (value) {
        case nv::kReadByte:
            ok = engine_.readByte(address, command, regs_[4]);
            break;
        case nv::kReadWord:
            ok = engine_.readWord(address, command, word);
            // A failed read leaves the old data bytes in place.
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
    // The status is replaced, not added to: 0x80 for success, 0x90 for a transfer that failed.
    regs_[1] = ok ? nv::kDone : nv::kDone | nv::kNoAck;
}

}  // namespace qmv::machine
