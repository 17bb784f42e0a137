// The NVIDIA, SiS, ALi and AMD hosts. Their waits count register reads.
#include "driver/HostAccess.h"

namespace qmv::zendrel::driver {

namespace {

namespace nv {
// The protocol code carries both width and direction: each read code is the matching write code
// plus one, 0x06 to 0x07 for a byte and 0x08 to 0x09 for a word.
constexpr ULONG kProtocol = 0;
constexpr ULONG kStatus = 1;
constexpr ULONG kAddress = 2;
constexpr ULONG kCommand = 3;
constexpr ULONG kData0 = 4;
constexpr ULONG kData1 = 5;
constexpr UCHAR kReadByte = 0x07;
constexpr UCHAR kReadWord = 0x09;
constexpr UCHAR kWriteByte = 0x06;
constexpr UCHAR kWriteWord = 0x08;
constexpr UCHAR kDone = 0x80;
constexpr UCHAR kErrors = 0x1F;
}  // namespace nv

namespace sis {
constexpr ULONG kStatus = 0;
constexpr ULONG kBusy = 2;
constexpr ULONG kControl = 3;
constexpr ULONG kAddress = 4;
constexpr ULONG kCommand = 5;
constexpr ULONG kData0 = 8;
constexpr ULONG kData1 = 9;
constexpr ULONG kDataPort0968 = 0x10;
constexpr UCHAR kClear = 0xFF;
constexpr UCHAR kKill = 0x20;
constexpr UCHAR kStartByte = 0x12;
constexpr UCHAR kStartWord = 0x13;
constexpr UCHAR kDone = 0x08;
constexpr UCHAR kBusyBits = 0x03;
constexpr UCHAR kBusyWrite = 0x02;
constexpr USHORT kDevice0968 = 0x0968;
}  // namespace sis

namespace ali {
constexpr ULONG kStatus = 0;
constexpr ULONG kLast = 1;
constexpr ULONG kControl = 2;
constexpr ULONG kCommand = 3;  // the block address register for block transfers
constexpr ULONG kAddress = 4;
constexpr ULONG kData0 = 5;  // also the block count
constexpr ULONG kData1 = 6;
constexpr ULONG kBlockData = 7;  // and the block command, written before the start
constexpr UCHAR kClear = 0xFF;
constexpr UCHAR kReady = 0x80;
constexpr UCHAR kStartByte = 0x50;
constexpr UCHAR kStartWord = 0x58;
constexpr UCHAR kBlockProtocol = 0x28;
constexpr UCHAR kStartBlock = 0x68;
constexpr UCHAR kLastByte = 0x40;
constexpr UCHAR kAbortRead = 0x04;
constexpr UCHAR kAbortWrite = 0x36;
}  // namespace ali

constexpr BlockBytes kAliBlock{ali::kBlockData, ali::kStatus, ali::kClear, ali::kLast,
                               ali::kLastByte};

namespace amd {
constexpr ULONG kData = 0;
constexpr ULONG kStatus = 1;
constexpr ULONG kControl = 3;
constexpr UCHAR kStart = 0x01;
constexpr UCHAR kStop = 0x02;
constexpr UCHAR kSent = 0x01;
constexpr UCHAR kMaster = 0x02;
constexpr UCHAR kStall = 0x08;
constexpr UCHAR kNack = 0x10;
constexpr UCHAR kBusError = 0x20;
constexpr UCHAR kDataReady = 0x40;
constexpr UCHAR kStallEnable = 0x80;
constexpr ULONG kSettleMs = 10;
}  // namespace amd

// NVIDIA: one protocol write runs the transfer.
NTSTATUS NvidiaComplete(Host h) {
    UCHAR status = 0;
    // Done and errors are separate results. Status 0x80 is success, 0x90 is done with an error bit
    // and gives STATUS_UNSUCCESSFUL, and a steady 0x10 lacks the done bit, so the reads run out
    // and give STATUS_TIMEOUT. NvidiaTransfer handles the two failures differently, so they must
    // stay distinct.
    const bool done = Wait::counted(h.s, kCountedWait).until([&] {
        status = h.in(nv::kStatus);
        return (status & nv::kDone) != 0;
    });
    if (done && (status & nv::kErrors) == 0) return STATUS_SUCCESS;
    h.out(nv::kStatus, 0xFF);
    return done ? STATUS_UNSUCCESSFUL : STATUS_TIMEOUT;
}

// Needs the status to be exactly 0x80, while AliByteReady needs just that bit: a steady 0x90
// passes there and runs out the wait here.
bool AliSettle(Host h) {
    return Wait::counted(h.s, kShortCountedWait).until([&] {
        return h.in(ali::kStatus) == ali::kReady;
    });
}

// ALi byte / word steps after the registers are loaded.
NTSTATUS AliRun(Host h, bool word) {
    // The address, command and data registers must be loaded before this call, as the control
    // write below starts the transfer. Status is cleared and must settle first, so leftover status
    // bits end in a timeout before anything is started.
    h.out(ali::kStatus, ali::kClear);
    if (!AliSettle(h)) {
        h.in(ali::kLast);
        return STATUS_TIMEOUT;
    }
    h.out(ali::kControl, word ? ali::kStartWord : ali::kStartByte);
    if (!AliSettle(h)) {
        h.in(ali::kLast);
        return STATUS_TIMEOUT;
    }
    const bool ready = Wait::counted(h.s, kShortCountedWait).until([&] {
        return (h.in(ali::kStatus)&ali::kReady) != 0;
    });
    return ready ? STATUS_SUCCESS : STATUS_TIMEOUT;
}

bool AliByteReady(Host h) {
    return Wait::counted(h.s, kShortCountedWait).until([&] {
        return (h.in(ali::kStatus)&ali::kReady) != 0;
    });
}

// AMD primitives; each register write is followed by a 10 ms settle.
bool AmdBlocked(UCHAR status, UCHAR control) {
    return (status & amd::kMaster) == 0 ||
           ((control & amd::kStallEnable) != 0 && (status & amd::kStall) != 0);
}

void AmdWriteSettled(Host h, ULONG reg, UCHAR value) {
    h.out(reg, value);
    Delay(amd::kSettleMs);
}

bool AmdStart(Host h) {
    AmdWriteSettled(h, amd::kControl, amd::kStart);
    // The error test comes before the success test, so a read of 0x22 fails even with the master
    // bit set. Reads of zero just use up the count, and a spent count is a failure.
    for (ULONG i = 0; i < kShortCountedWait; ++i) {
        const UCHAR status = h.in(amd::kStatus);
        if ((status & amd::kBusError) != 0) return false;
        if ((status & (amd::kMaster | amd::kDataReady)) != 0) return true;
    }
    return false;
}

bool AmdSendAddress(Host h, bool read) {
    if ((h.in(amd::kStatus)&amd::kMaster) == 0) return false;
    const SMBUS_REQUEST& r = h.r();
    AmdWriteSettled(h, amd::kData, read ? ReadAddress(r) : r.Address);
    UCHAR status = 0;
    // The captured status keeps the last read, which the return line tests again. The wait ends at
    // the first read without the error bit, so an error that clears in time is tolerated.
    const bool settled = Wait::counted(h.s, kShortCountedWait).until([&] {
        status = h.in(amd::kStatus);
        return (status & amd::kBusError) == 0;
    });
    return settled && (status & (amd::kSent | amd::kMaster)) != 0;
}

bool AmdSendCommand(Host h) {
    const UCHAR status = h.in(amd::kStatus);
    // The data-ready bit is required here but not in AmdSendData: 0x42 passes both, 0x02 is turned
    // away here and accepted there, and the NACK bit in 0x52 fails both.
    if (AmdBlocked(status, h.in(amd::kControl)) || (status & (amd::kNack | amd::kBusError)) != 0 ||
        (status & amd::kDataReady) == 0) {
        return false;
    }
    AmdWriteSettled(h, amd::kData, h.r().Command);
    UCHAR after = 0;
    const bool sent = Wait::counted(h.s, kShortCountedWait).until([&] {
        after = h.in(amd::kStatus);
        return (after & (amd::kSent | amd::kMaster)) != 0;
    });
    return sent && (after & amd::kBusError) == 0 &&
           (after & (amd::kSent | amd::kMaster | amd::kDataReady)) != 0;
}

bool AmdSendData(Host h, UCHAR value) {
    const UCHAR status = h.in(amd::kStatus);
    if (AmdBlocked(status, h.in(amd::kControl)) || (status & (amd::kNack | amd::kBusError)) != 0) {
        return false;
    }
    AmdWriteSettled(h, amd::kData, value);
    return true;
}

bool AmdReceive(Host h, UCHAR& value) {
    const UCHAR status = h.in(amd::kStatus);
    const UCHAR control = h.in(amd::kControl);
    if ((status & amd::kMaster) == 0 ||
        (status & (amd::kBusError | amd::kDataReady)) == (amd::kBusError | amd::kDataReady) ||
        ((control & amd::kStallEnable) != 0 && (status & amd::kStall) != 0)) {
        return false;
    }
    // The status just read goes back with the NACK bit added, so 0x42 is written as 0x52, and the
    // settle passes before the data register is read. The caller's value is untouched when the
    // result is false.
    AmdWriteSettled(h, amd::kStatus, static_cast<UCHAR>(status | amd::kNack));
    value = h.in(amd::kData);
    return true;
}

void AmdStop(Host h) {
    AmdWriteSettled(h, amd::kControl, amd::kStop);
}

// Start, address, command: the head of every AMD transaction.
bool AmdHead(Host h) {
    // The chain stops at the first step that fails, so a command is not sent after a failed
    // address. No stop is issued here; AmdRead and AmdWrite send it.
    return AmdStart(h) && AmdSendAddress(h, false) && AmdSendCommand(h);
}

ULONG AmdBlockCount(const SMBUS_REQUEST& r) {
    // The zero test keeps unsigned 0 - 1 from wrapping to 0xFFFFFFFF. ReadCount 5 gives 4, and a
    // result above kRegisterCount is capped to it, which also bounds the loops over Buffer.
    const ULONG n = r.ReadCount == 0 ? 0 : r.ReadCount - 1;
    return n > kRegisterCount ? static_cast<ULONG>(kRegisterCount) : n;
}

}  // namespace

NTSTATUS NvidiaTransfer(Host h, bool read) {
    SMBUS_REQUEST& r = h.r();
    // Block transfers have no protocol on this host.
    if (IsBlock(r)) return STATUS_INVALID_DEVICE_REQUEST;
    const bool word = IsWord(r);
    // The other registers are loaded first, since the protocol write starts the transfer. The
    // address is the same for both directions, because the protocol code tells read from write.
    h.out(nv::kCommand, r.Command);
    h.out(nv::kAddress, r.Address);
    if (read) {
        h.out(nv::kProtocol, word ? nv::kReadWord : nv::kReadByte);
    } else {
        h.out(nv::kData0, r.DataLow);
        if (word) h.out(nv::kData1, r.DataHigh);
        h.out(nv::kProtocol, word ? nv::kWriteWord : nv::kWriteByte);
    }
    const NTSTATUS status = NvidiaComplete(h);
    if (status == STATUS_UNSUCCESSFUL) return status;
    if (read) {
        // A run-out wait still hands back what the data registers hold.
        USHORT result = h.in(nv::kData0);
        // Data0 is the low byte: 0x34 there and 0x12 in data1 give 0x1234. A byte read leaves the
        // high half zero.
        if (word) result |= static_cast<USHORT>(h.in(nv::kData1) << 8);
        r.Result = result;
    } else {
        Delay(kWriteSettleMs);
    }
    return STATUS_SUCCESS;
}

NTSTATUS SisTransfer(Host h, bool read) {
    SMBUS_REQUEST& r = h.r();
    if (IsBlock(r)) return STATUS_INVALID_DEVICE_REQUEST;
    const bool word = IsWord(r);
    const bool port0968 = h.s->IsaBridge.DeviceId == sis::kDevice0968;
    // Each until call counts from zero, so the steps that share this object get the full
    // kCountedWait each. The constant must not be 0, which Wait takes as a timed wait.
    const Wait counted = Wait::counted(h.s, kCountedWait);
    if (read) {
        h.out(sis::kStatus, sis::kClear);
        const bool idle = Wait::counted(h.s, kSisBusyWait).until([&] {
            return (h.in(sis::kBusy)&sis::kBusyBits) == 0;
        });
        if (!idle) {
            // A bus still busy after kSisBusyWait reads gets the kill value, and the read is given
            // up before the address is loaded.
            h.out(sis::kControl, sis::kKill);
            return STATUS_TIMEOUT;
        }
        h.out(sis::kAddress, ReadAddress(r));
        h.out(sis::kCommand, r.Command);
        h.out(sis::kControl, word ? sis::kStartWord : sis::kStartByte);
        // This is an exact match: 0x08 alone ends the wait, so a steady 0x0A, done with another
        // bit set, runs out the count and reports a timeout.
        if (!counted.until([&] { return h.in(sis::kStatus) == sis::kDone; })) return STATUS_TIMEOUT;
        // On device 0968 both bytes of a word come from the same port, so the two reads must keep
        // this order: low byte, then high.
        USHORT result = h.in(port0968 ? sis::kDataPort0968 : sis::kData0);
        if (word) {
            result |= static_cast<USHORT>(h.in(port0968 ? sis::kDataPort0968 : sis::kData1) << 8);
        }
        r.Result = result;
        return STATUS_SUCCESS;
    }
    h.out(sis::kAddress, r.Address);
    h.out(sis::kCommand, r.Command);
    h.out(port0968 ? sis::kDataPort0968 : sis::kData0, r.DataLow);
    if (word) h.out(port0968 ? sis::kDataPort0968 : sis::kData1, r.DataHigh);
    // The status is cleared and must read 0 before the start, so a done bit left by an earlier
    // transfer cannot end the wait that follows it.
    h.out(sis::kStatus, sis::kClear);
    if (!counted.until([&] { return h.in(sis::kStatus) == 0; })) return STATUS_TIMEOUT;
    h.out(sis::kControl, word ? sis::kStartWord : sis::kStartByte);
    if (!counted.until([&] { return h.in(sis::kStatus) == sis::kDone; })) return STATUS_TIMEOUT;
    // Done is not the end of a write: the 0x02 busy bit must drop as well before the settle.
    if (!counted.until([&] { return (h.in(sis::kBusy)&sis::kBusyWrite) == 0; })) {
        return STATUS_TIMEOUT;
    }
    Delay(kWriteSettleMs);
    return STATUS_SUCCESS;
}

NTSTATUS AliRead(Host h) {
    SMBUS_REQUEST& r = h.r();
    if (!IsBlock(r)) {
        h.out(ali::kAddress, ReadAddress(r));
        h.out(ali::kCommand, r.Command);
        const NTSTATUS status = AliRun(h, IsWord(r));
        if (status != STATUS_SUCCESS) return status;
        USHORT result = h.in(ali::kData0);
        if (IsWord(r)) result |= static_cast<USHORT>(h.in(ali::kData1) << 8);
        r.Result = result;
        return STATUS_SUCCESS;
    }
    Delay(kBlockSettleMs);
    h.out(ali::kControl, ali::kBlockProtocol);
    h.out(ali::kAddress, r.Address);
    const BlockSpan span = BlockReadSpan(r);
    h.out(ali::kBlockData, static_cast<UCHAR>(span.start));
    h.out(ali::kData0, static_cast<UCHAR>(span.count + 1));
    // Blocks take their target from this register, with the low bit marking a read: address 0xA0
    // is written as 0xA1.
    h.out(ali::kCommand, static_cast<UCHAR>(r.Address | 1));
    h.out(ali::kStatus, ali::kClear);
    h.out(ali::kControl, ali::kStartBlock);
    // ReadBlockBytes calls the first lambda before each byte, and the second once if a byte does
    // not become ready. Bytes stored before that stay in the request's Buffer.
    return ReadBlockBytes(
        h, span, kAliBlock, [&] { return AliByteReady(h); },
        [&] {
            h.out(ali::kControl, ali::kAbortRead);
            h.out(ali::kStatus, ali::kClear);
            h.in(ali::kLast);
        });
}

NTSTATUS AliWrite(Host h) {
    SMBUS_REQUEST& r = h.r();
    if (!IsBlock(r)) {
        h.out(ali::kAddress, r.Address);
        h.out(ali::kCommand, r.Command);
        h.out(ali::kData0, r.DataLow);
        if (IsWord(r)) h.out(ali::kData1, r.DataHigh);
        const NTSTATUS status = AliRun(h, IsWord(r));
        if (status != STATUS_SUCCESS) return status;
        Delay(kWriteSettleMs);
        return STATUS_SUCCESS;
    }
    h.out(ali::kControl, ali::kBlockProtocol);
    const BlockSpan span = BlockWriteSpan(r);
    h.out(ali::kBlockData, static_cast<UCHAR>(span.start));
    h.out(ali::kData0, static_cast<UCHAR>(span.count));
    h.out(ali::kAddress, r.Address);
    // Block transfers take the slave from the block address register, which
    // the byte transfers use for their command: load it, or the block would
    // go to whatever command was last sent.
    h.out(ali::kCommand, r.Address);
    h.out(ali::kStatus, ali::kClear);
    h.out(ali::kControl, ali::kStartBlock);
    return WriteBlockBytes(
        h, span, kAliBlock, [&] { return AliByteReady(h); },
        [&] {
            h.in(ali::kLast);
            h.out(ali::kControl, ali::kAbortWrite);
            h.out(ali::kStatus, ali::kClear);
        });
}

NTSTATUS AmdRead(Host h) {
    SMBUS_REQUEST& r = h.r();
    // The command is sent under the write address, then a second start and the read address turn
    // the transfer round. No stop comes between the two starts when the steps succeed; a failed
    // step leads to one.
    if (!AmdHead(h) || !AmdStart(h) || !AmdSendAddress(h, true)) {
        AmdStop(h);
        return STATUS_TIMEOUT;
    }
    UCHAR value = 0;
    if (r.Operation == OP_BLOCK_READ) {
        const ULONG n = AmdBlockCount(r);
        for (ULONG i = 0; i < n; ++i) {
            if (!AmdReceive(h, value)) {
                AmdStop(h);
                return STATUS_TIMEOUT;
            }
            r.Buffer[i] = value;
        }
    } else {
        // A byte-oriented host: a word read delivers one byte as well.
        if (!AmdReceive(h, value)) {
            AmdStop(h);
            return STATUS_TIMEOUT;
        }
        r.Result = value;
    }
    AmdStop(h);
    return STATUS_SUCCESS;
}

NTSTATUS AmdWrite(Host h) {
    SMBUS_REQUEST& r = h.r();
    if (!AmdHead(h)) {
        AmdStop(h);
        return STATUS_TIMEOUT;
    }
    if (r.Operation == OP_BLOCK_WRITE) {
        const ULONG n = AmdBlockCount(r);
        for (ULONG i = 0; i < n; ++i) {
            // DataLow and DataHigh serve as scratch here, so the caller's values are overwritten
            // and the last byte tried remains in DataLow. With a count of zero they keep their
            // values.
            r.DataLow = r.Buffer[i];
            r.DataHigh = 0;
            if (!AmdSendData(h, r.DataLow)) {
                AmdStop(h);
                return STATUS_TIMEOUT;
            }
        }
    } else if (!AmdSendData(h, r.DataLow)) {
        AmdStop(h);
        return STATUS_TIMEOUT;
    }
    AmdStop(h);
    return STATUS_SUCCESS;
}

}  // namespace qmv::zendrel::driver
