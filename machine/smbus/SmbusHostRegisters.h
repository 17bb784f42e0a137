// The register file of the SMBus host controller at its I/O base: what each
// offset holds and how reads and writes change it. It knows nothing of the
// bus; it only announces that the program started a transaction and takes
// the outcome back.
#pragma once

#include <cstdint>
#include <optional>

namespace qmv::machine {

namespace smbus_host {
// Register offsets from the I/O base.
inline constexpr uint8_t kStatus = 0x00;
inline constexpr uint8_t kControl = 0x02;
inline constexpr uint8_t kCommand = 0x03;
inline constexpr uint8_t kAddress = 0x04;
inline constexpr uint8_t kData0 = 0x05;
inline constexpr uint8_t kData1 = 0x06;
inline constexpr uint8_t kSpan = 0x20;

// Status bits; 1..4 are cleared by writing 1.
inline constexpr uint8_t kHostBusy = 0x01;
inline constexpr uint8_t kInterrupt = 0x02;  // transaction done
inline constexpr uint8_t kDeviceError = 0x04;
inline constexpr uint8_t kBusError = 0x08;
inline constexpr uint8_t kFailed = 0x10;
inline constexpr uint8_t kWriteClearable = kInterrupt | kDeviceError | kBusError | kFailed;

// Control bits.
inline constexpr uint8_t kStart = 0x40;
inline constexpr uint8_t kProtocolMask = 0x1C;
inline constexpr uint8_t kProtocolByteData = 0x08;
inline constexpr uint8_t kKill = 0x02;
}  // namespace smbus_host

// A transaction the program started.
struct SmbusTransaction {
    uint8_t protocol = 0;
    uint8_t address = 0;
    uint8_t command = 0;
    uint8_t data = 0;
};

class SmbusHostRegisters {
  public:
    struct Faults {
        bool stuckBusy = false;     // the busy bit never clears
        bool echoMismatch = false;  // the command register reads back altered
    };

    SmbusHostRegisters(uint8_t busyPolls, Faults faults) : busyPolls_(busyPolls), faults_(faults) {}

    uint8_t read(uint8_t offset);
    // A write of the start bit returns the transaction to run.
    std::optional<SmbusTransaction> write(uint8_t offset, uint8_t value);
    // The bus's answer: acknowledged (with the byte read) or not.
    void complete(bool acknowledged, uint8_t data);

  private:
    uint8_t readStatus();

    uint8_t busyPolls_;
    Faults faults_;
    uint8_t status_ = 0;
    uint8_t control_ = 0;
    uint8_t command_ = 0;
    uint8_t address_ = 0;
    uint8_t data0_ = 0;
    uint8_t data1_ = 0;
    // Status reads that still show the host busy after a start.
    uint8_t busyReadsLeft_ = 0;
    uint8_t resultBits_ = 0;
};

}  // namespace qmv::machine
