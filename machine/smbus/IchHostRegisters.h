// The register file of an ICH-style SMBus host (Intel ICH, also VIA and ATI,
// and the board's host at 0xF040): what each offset holds and how reads and
// writes change it, with the busy phase, the kill bit and the faults. It
// knows nothing of the bus; a write that needs the bus returns the step to
// run, and the host hands the outcome back.
#pragma once

#include <cstdint>

namespace qmv::machine {

namespace ich_smbus {
// Register offsets from the I/O base.
inline constexpr uint8_t kStatus = 0x00;
inline constexpr uint8_t kControl = 0x02;
inline constexpr uint8_t kCommand = 0x03;
inline constexpr uint8_t kAddress = 0x04;
inline constexpr uint8_t kData0 = 0x05;  // also the block count
inline constexpr uint8_t kData1 = 0x06;
inline constexpr uint8_t kBlockData = 0x07;

// Status bits; all but busy are cleared by writing 1.
inline constexpr uint8_t kHostBusy = 0x01;
inline constexpr uint8_t kInterrupt = 0x02;  // transaction done
inline constexpr uint8_t kDeviceError = 0x04;
inline constexpr uint8_t kBusError = 0x08;
inline constexpr uint8_t kFailed = 0x10;  // ended by the kill bit
inline constexpr uint8_t kByteDone = 0x80;
inline constexpr uint8_t kWriteClearable =
    kInterrupt | kDeviceError | kBusError | kFailed | kByteDone;

// Control bits.
inline constexpr uint8_t kKill = 0x02;
inline constexpr uint8_t kProtocolMask = 0x1C;
inline constexpr uint8_t kLastByte = 0x20;
inline constexpr uint8_t kStart = 0x40;

// Protocols (control & kProtocolMask).
inline constexpr uint8_t kProtocolByteData = 0x08;
inline constexpr uint8_t kProtocolWordData = 0x0C;
inline constexpr uint8_t kProtocolBlock = 0x14;
}  // namespace ich_smbus

// How one host differs from the plain register set.
struct IchHostOptions {
    // Status reads that still show the host busy after a start (0: done at once).
    uint8_t busyPolls = 0;
    bool stuckBusy = false;     // the busy bit never clears
    bool echoMismatch = false;  // the command register reads back altered
};

// What a register write asks of the bus.
struct IchBusStep {
    enum class Kind {
        Start,          // the program started a transaction
        NextBlockByte,  // a block read wants its next byte
        BlockByteOut,   // a block write sends one byte
    };
    Kind kind = Kind::Start;
    uint8_t protocol = 0;  // Start: control & kProtocolMask
    uint8_t address = 0;   // 8-bit form with the read bit
    uint8_t command = 0;   // the register the byte goes to or comes from
    uint16_t data = 0;     // Start: data 0 low, data 1 high; BlockByteOut: the byte
};

class IchHostRegisters {
  public:
    explicit IchHostRegisters(IchHostOptions options) : options_(options) {}

    // The registers as built, with the same options.
    void reset() { *this = IchHostRegisters(options_); }

    // Read on every poll of a transaction, so kept where callers inline it.
    uint8_t read(uint8_t offset) {
        switch (offset) {
            case ich_smbus::kStatus:
                return readStatus();
            case ich_smbus::kControl:
                return static_cast<uint8_t>(control_ &
                                            ~ich_smbus::kStart);  // start reads back clear
            case ich_smbus::kCommand:
                return command_;
            case ich_smbus::kAddress:
                return address_;
            case ich_smbus::kData0:
                return data0_;
            case ich_smbus::kData1:
                return data1_;
            case ich_smbus::kBlockData:
                return blockData_;
            default:
                return 0x00;
        }
    }
    // A register write; true when it asks the bus for a step, which step
    // then holds.
    bool write(uint8_t offset, uint8_t value, IchBusStep& step);

    // A byte or word transaction, or a block that found nobody, ended:
    // acknowledged (with the data read) or not. The result shows after the
    // busy phase.
    void complete(bool acknowledged, uint16_t data);
    // A block transfer found its slave: a read has its first byte ready, a
    // write now takes bytes at the block data register.
    void blockOpened(bool read, uint8_t firstByte);
    void blockByteRead(uint8_t byte);
    void blockByteSent(bool acknowledged);

  private:
    uint8_t readStatus() {
        if (options_.stuckBusy) return static_cast<uint8_t>(status_ | ich_smbus::kHostBusy);
        // The transaction finishes after the program has watched it for a while.
        if (busyReadsLeft_ > 0 && --busyReadsLeft_ == 0) {
            status_ = static_cast<uint8_t>((status_ & ~ich_smbus::kHostBusy) | resultBits_);
        }
        return status_;
    }
    bool busy() const { return (status_ & ich_smbus::kHostBusy) != 0; }

    IchHostOptions options_;
    uint8_t status_ = 0;
    uint8_t control_ = 0;
    uint8_t command_ = 0;
    uint8_t address_ = 0;
    uint8_t data0_ = 0;
    uint8_t data1_ = 0;
    uint8_t blockData_ = 0;
    uint8_t busyReadsLeft_ = 0;
    uint8_t resultBits_ = 0;
    // A running block transfer and the index of its current byte.
    bool blockRead_ = false;
    bool blockWrite_ = false;
    uint8_t blockIndex_ = 0;
};

}  // namespace qmv::machine
