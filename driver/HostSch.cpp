// The SCH-style register set and its transfers: its own register order, a
// 32-byte block buffer, timed waits.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

namespace sch {
constexpr ULONG kControl = 0;
constexpr ULONG kStatus = 1;
constexpr ULONG kClock = 2;
constexpr ULONG kReserved = 3;
constexpr ULONG kAddress = 4;
constexpr ULONG kCommand = 5;
constexpr ULONG kData0 = 6;  // also the block count
constexpr ULONG kData1 = 7;
constexpr ULONG kBlockBuffer = 0x20;
constexpr ULONG kBlockBufferSize = 32;  // the ports after it belong to other devices
constexpr UCHAR kClockValue = 0x54;
constexpr UCHAR kHold = 0x08;
constexpr UCHAR kClearStatus = 0x0F;
// Bit 4 is the start bit: without it 0x12 becomes the idle value 0x02, 0x13 becomes 0x03, and the
// block start 0x15 becomes the protocol value 0x05. SchRun compares control with the idle values
// exactly, so keep each pair in step.
constexpr UCHAR kStartByte = 0x12;
constexpr UCHAR kStartWord = 0x13;
constexpr UCHAR kIdleByte = 0x02;
constexpr UCHAR kIdleWord = 0x03;
constexpr UCHAR kBlockProtocol = 0x05;
constexpr UCHAR kStartBlock = 0x15;
constexpr UCHAR kDone = 0x01;
constexpr UCHAR kClearAll = 0xFF;
}  // namespace sch

// A block on this host goes through its buffer, so it moves at most the
// buffer's size.
BlockSpan SchSpan(BlockSpan span) {
    // A span of 40 bytes is cut to 32 with its start unchanged. Without the cut, the block loops
    // would index ports past the end of the buffer.
    if (span.count > sch::kBlockBufferSize) span.count = sch::kBlockBufferSize;
    return span;
}

// Sets up the host with the start bit clear, starts it, then takes the bytes from the buffer ports
// one by one. The loop never clears the status itself, so a done bit that stays set lets the later
// bytes through without waiting.
NTSTATUS SchBlockRead(Host h) {
    SMBUS_REQUEST& r = h.r();
    const Wait w = Wait::timed(h.s);
    Delay(kBlockSettleMs);
    h.out(sch::kControl, sch::kHold);
    h.out(sch::kClock, sch::kClockValue);
    h.out(sch::kReserved, 0);
    h.out(sch::kControl, sch::kBlockProtocol);
    h.out(sch::kAddress, r.Address);
    const BlockSpan span = SchSpan(BlockReadSpan(r));
    h.out(sch::kCommand, static_cast<UCHAR>(span.start));
    // One more than the span is programmed, so a full 32-byte span puts 33 in the count register,
    // but the loop still reads only 32 ports.
    h.out(sch::kData0, static_cast<UCHAR>(span.count + 1));
    h.out(sch::kAddress, static_cast<UCHAR>(r.Address | 1));
    h.out(sch::kControl, sch::kHold);
    // Clears old flags before the start, so that a done bit from the previous transfer does not
    // release the first byte.
    h.out(sch::kStatus, sch::kClearStatus);
    h.out(sch::kControl, sch::kStartBlock);
    for (ULONG i = 0; i < span.count; ++i) {
        if (!w.until([&] { return (h.in(sch::kStatus)&sch::kDone) != 0; })) {
            // Writing the protocol value takes the start bit away (0x15 to 0x05). Bytes already
            // copied stay in the request's buffer although the call reports a timeout.
            h.out(sch::kControl, sch::kBlockProtocol);
            h.out(sch::kStatus, sch::kClearAll);
            return STATUS_TIMEOUT;
        }
        // The port index counts from the buffer's start, the request index from the span's: with
        // start 0x10, the byte at port 0x22 lands in Buffer[0x12].
        r.Buffer[span.start + i] = h.in(sch::kBlockBuffer + i);
    }
    return STATUS_SUCCESS;
}

// Here the count is exact and the address goes out unchanged. The transfer is started first; the
// loop then puts each byte in its own buffer port and waits for the done bit before the next one.
NTSTATUS SchBlockWrite(Host h) {
    SMBUS_REQUEST& r = h.r();
    const Wait w = Wait::timed(h.s);
    h.out(sch::kClock, sch::kClockValue);
    h.out(sch::kReserved, 0);
    h.out(sch::kControl, sch::kBlockProtocol);
    const BlockSpan span = SchSpan(BlockWriteSpan(r));
    h.out(sch::kCommand, static_cast<UCHAR>(span.start));
    h.out(sch::kData0, static_cast<UCHAR>(span.count));
    h.out(sch::kAddress, r.Address);
    h.out(sch::kControl, sch::kHold);
    h.out(sch::kStatus, sch::kClearStatus);
    h.out(sch::kControl, sch::kStartBlock);
    for (ULONG i = 0; i < span.count; ++i) {
        h.out(sch::kBlockBuffer + i, r.Buffer[span.start + i]);
        if (!w.until([&] { return (h.in(sch::kStatus)&sch::kDone) != 0; })) {
            h.out(sch::kControl, sch::kBlockProtocol);
            return STATUS_TIMEOUT;
        }
    }
    Delay(kBlockSettleMs);
    return STATUS_SUCCESS;
}

// Runs a byte or word transfer whose address, command and data are already loaded: clear the
// status, start, wait for the start bit to drop, then wait for done. With exactDone the status
// must equal 0x01, so 0x03 keeps the wait going until it runs out; otherwise the done bit is
// enough and other flags are ignored. Reads pass false, writes pass true.
bool SchRun(Host h, Wait w, bool word, bool exactDone) {
    h.out(sch::kControl, sch::kHold);
    h.out(sch::kStatus, sch::kClearStatus);
    if (!w.until([&] { return h.in(sch::kStatus) == 0; })) return false;
    h.out(sch::kControl, word ? sch::kStartWord : sch::kStartByte);
    const UCHAR idle = word ? sch::kIdleWord : sch::kIdleByte;
    if (!w.until([&] { return h.in(sch::kControl) == idle; })) return false;
    if (exactDone) return w.until([&] { return h.in(sch::kStatus) == sch::kDone; });
    return w.until([&] { return (h.in(sch::kStatus)&sch::kDone) != 0; });
}

}  // namespace

// The clock and reserved registers are written again for each transfer, so nothing depends on what
// an earlier one left there. Result is stored only after SchRun succeeds.
NTSTATUS SchRead(Host h) {
    SMBUS_REQUEST& r = h.r();
    if (IsBlock(r)) return SchBlockRead(h);
    h.out(sch::kClock, sch::kClockValue);
    h.out(sch::kReserved, 0);
    h.out(sch::kAddress, ReadAddress(r));
    h.out(sch::kCommand, r.Command);
    if (!SchRun(h, Wait::timed(h.s), IsWord(r), false)) return STATUS_TIMEOUT;
    USHORT result = h.in(sch::kData0);
    if (IsWord(r)) result |= static_cast<USHORT>(h.in(sch::kData1) << 8);
    r.Result = result;
    return STATUS_SUCCESS;
}

// Data must be in the registers before SchRun sets the start bit; a byte write leaves the high
// data register alone.
NTSTATUS SchWrite(Host h) {
    SMBUS_REQUEST& r = h.r();
    if (IsBlock(r)) return SchBlockWrite(h);
    h.out(sch::kClock, sch::kClockValue);
    h.out(sch::kReserved, 0);
    h.out(sch::kAddress, r.Address);
    h.out(sch::kCommand, r.Command);
    h.out(sch::kData0, r.DataLow);
    if (IsWord(r)) h.out(sch::kData1, r.DataHigh);
    if (!SchRun(h, Wait::timed(h.s), IsWord(r), true)) return STATUS_TIMEOUT;
    Delay(kWriteSettleMs);
    return STATUS_SUCCESS;
}

}  // namespace qmv::zendrel::driver
