// The ICH-style register set and its transfers, which the Intel ICH, VIA and
// ATI hosts share (the latter two with counted waits).
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

namespace ich {
constexpr ULONG kStatus = 0;
constexpr ULONG kControl = 2;
constexpr ULONG kCommand = 3;
constexpr ULONG kAddress = 4;
constexpr ULONG kData0 = 5;  // also the block count
constexpr ULONG kData1 = 6;
constexpr ULONG kBlockData = 7;
constexpr UCHAR kClearStatus = 0xFF;
// Bit 6 is the start bit: the idle values below are the start values without it (0x48 gives 0x08,
// 0x4C gives 0x0C). IchRun compares the whole control register with them, so a start value and its
// idle value must change together.
constexpr UCHAR kStartByte = 0x48;
constexpr UCHAR kStartWord = 0x4C;
constexpr UCHAR kIdleByte = 0x08;
constexpr UCHAR kIdleWord = 0x0C;
constexpr UCHAR kInterrupt = 0x02;
constexpr UCHAR kByteDone = 0x80;
constexpr UCHAR kBlockProtocol = 0x14;
constexpr UCHAR kStartBlock = 0x54;
constexpr UCHAR kLastByte = 0x34;
constexpr UCHAR kKill = 0x36;
}  // namespace ich

constexpr BlockBytes kIchBlock{ich::kBlockData, ich::kStatus, ich::kClearStatus, ich::kControl,
                               ich::kLastByte};

// The failure callback of both block transfers. The kill goes out first, so the status clear also
// wipes flags raised up to that point.
void IchBlockFail(Host h) {
    h.out(ich::kControl, ich::kKill);
    h.out(ich::kStatus, ich::kClearStatus);
}

bool IchByteDone(Host h, Wait w) {
    return w.until([&] { return (h.in(ich::kStatus)&ich::kByteDone) != 0; });
}

// Programs the transfer, then leaves the byte loop to ReadBlockBytes, which gets the polling and
// the failure step as callbacks. The count register is loaded with one more than the span: for 8
// bytes it holds 9, while the loop still works on the span of 8.
NTSTATUS IchBlockRead(Host h, Wait w) {
    SMBUS_REQUEST& r = h.r();
    Delay(kBlockSettleMs);
    h.out(ich::kControl, ich::kBlockProtocol);
    h.out(ich::kAddress, r.Address);
    const BlockSpan span = BlockReadSpan(r);
    h.out(ich::kCommand, static_cast<UCHAR>(span.start));
    h.out(ich::kData0, static_cast<UCHAR>(span.count + 1));
    // Bit 0 of an SMBus address byte is the read direction, so 0xA0 goes out as 0xA1.
    h.out(ich::kAddress, static_cast<UCHAR>(r.Address | 1));
    // Must come before the start, or a byte-done bit left from an earlier transfer would pass for
    // the first byte.
    h.out(ich::kStatus, ich::kClearStatus);
    h.out(ich::kControl, ich::kStartBlock);
    return ReadBlockBytes(
        h, span, kIchBlock, [&] { return IchByteDone(h, w); }, [&] { IchBlockFail(h); });
}

// Unlike the read, this programs the exact count and sends the address as the request gives it.
NTSTATUS IchBlockWrite(Host h, Wait w) {
    SMBUS_REQUEST& r = h.r();
    h.out(ich::kControl, ich::kBlockProtocol);
    const BlockSpan span = BlockWriteSpan(r);
    h.out(ich::kCommand, static_cast<UCHAR>(span.start));
    h.out(ich::kData0, static_cast<UCHAR>(span.count));
    h.out(ich::kAddress, r.Address);
    h.out(ich::kStatus, ich::kClearStatus);
    h.out(ich::kControl, ich::kStartBlock);
    return WriteBlockBytes(
        h, span, kIchBlock, [&] { return IchByteDone(h, w); }, [&] { IchBlockFail(h); });
}

// The shared byte / word steps; the host's interrupt bit ends them. An absent
// slave never raises it, so only the wait bounds the transfer.
bool IchRun(Host h, Wait w, bool word) {
    h.out(ich::kStatus, ich::kClearStatus);
    // The status has to read zero before the start; a leftover interrupt bit would end the last
    // wait at once.
    if (!w.until([&] { return h.in(ich::kStatus) == 0; })) return false;
    h.out(ich::kControl, word ? ich::kStartWord : ich::kStartByte);
    const UCHAR idle = word ? ich::kIdleWord : ich::kIdleByte;
    // The start bit has dropped once control reads back as the idle value; only then is the
    // interrupt bit looked at.
    if (!w.until([&] { return h.in(ich::kControl) == idle; })) return false;
    return w.until([&] { return (h.in(ich::kStatus)&ich::kInterrupt) != 0; });
}

}  // namespace

// The initial delay applies to byte and word reads only, as a block request branches off before
// it. On a timeout the request's Result keeps its old value.
NTSTATUS IchRead(Host h, Wait w, bool initialDelay) {
    SMBUS_REQUEST& r = h.r();
    if (IsBlock(r)) return IchBlockRead(h, w);
    if (initialDelay) Delay(1);
    h.out(ich::kAddress, ReadAddress(r));
    h.out(ich::kCommand, r.Command);
    if (!IchRun(h, w, IsWord(r))) return STATUS_TIMEOUT;
    USHORT result = h.in(ich::kData0);
    // The second data register is the high byte: 0x34 and then 0x12 give 0x1234.
    if (IsWord(r)) result |= static_cast<USHORT>(h.in(ich::kData1) << 8);
    r.Result = result;
    return STATUS_SUCCESS;
}

// The data registers are loaded before IchRun starts the transfer, and the settle delay follows
// only a transfer that completed.
NTSTATUS IchWrite(Host h, Wait w) {
    SMBUS_REQUEST& r = h.r();
    if (IsBlock(r)) return IchBlockWrite(h, w);
    h.out(ich::kAddress, r.Address);
    h.out(ich::kCommand, r.Command);
    h.out(ich::kData0, r.DataLow);
    if (IsWord(r)) h.out(ich::kData1, r.DataHigh);
    if (!IchRun(h, w, IsWord(r))) return STATUS_TIMEOUT;
    Delay(kWriteSettleMs);
    return STATUS_SUCCESS;
}

}  // namespace qmv::zendrel::driver
