// The AMD host: the transfer is built from start, address, data and stop
// primitives, each register write followed by a settle; waits count reads.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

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

// AMD primitives; each register write is followed by a 10 ms settle.
bool AmdBlocked(UCHAR status, UCHAR control) {
    // Stall counts only when control enables it: status 0x0A is blocked with control 0x80 but
    // passes with control 0x00. Without the master bit the result is blocked whatever control
    // holds.
    return (status & amd::kMaster) == 0 ||
           ((control & amd::kStallEnable) != 0 && (status & amd::kStall) != 0);
}

void AmdWriteSettled(Host h, ULONG reg, UCHAR value) {
    h.out(reg, value);
    Delay(amd::kSettleMs);
}

bool AmdStart(Host h) {
    AmdWriteSettled(h, amd::kControl, amd::kStart);
    // Polls for up to kShortCountedWait reads after the settle. The error bit is tested first, so
    // 0x22, error plus master, fails although the master bit is set. Running out of reads fails
    // too.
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
    // The lambda stores each read in status, so the test after the wait sees the read that ended
    // it. An error bit may clear during polling; one that stays set fails the address.
    const bool settled = Wait::counted(h.s, kShortCountedWait).until([&] {
        status = h.in(amd::kStatus);
        return (status & amd::kBusError) == 0;
    });
    return settled && (status & (amd::kSent | amd::kMaster)) != 0;
}

bool AmdSendCommand(Host h) {
    const UCHAR status = h.in(amd::kStatus);
    // The command needs an unblocked bus that is also ready for data: 0x42 passes, 0x52 fails on
    // the NACK bit and 0x02 on the missing data-ready bit.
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
    // Writes the status back with the NACK bit added, 0x42 becoming 0x52, and settles before the
    // data register is read. An early false return leaves value as it was.
    AmdWriteSettled(h, amd::kStatus, static_cast<UCHAR>(status | amd::kNack));
    value = h.in(amd::kData);
    return true;
}

void AmdStop(Host h) {
    AmdWriteSettled(h, amd::kControl, amd::kStop);
}

// Start, address, command: the head of every AMD transaction.
bool AmdHead(Host h) {
    return AmdStart(h) && AmdSendAddress(h, false) && AmdSendCommand(h);
}

ULONG AmdBlockCount(const SMBUS_REQUEST& r) {
    // A ReadCount of 5 gives 4 bytes. Zero is caught first because 0 - 1 in an unsigned ULONG
    // would wrap to a huge count, and the cap keeps the Buffer index below kRegisterCount.
    const ULONG n = r.ReadCount == 0 ? 0 : r.ReadCount - 1;
    return n > kRegisterCount ? static_cast<ULONG>(kRegisterCount) : n;
}

NTSTATUS AmdRead(Host h) {
    SMBUS_REQUEST& r = h.r();
    // The address goes out twice: first as a write so the command can be sent, then, after a
    // second start, as the read address. A failed step still ends in AmdStop before the timeout is
    // returned.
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
            // The request's data fields are reused for each byte, so after a block write DataLow
            // holds the last byte attempted and not the caller's value.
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

// Setup: nothing to enable; the base comes from a model-specific register.
constexpr ULONG kSmbusMsr = 0x5140000B;
constexpr ULONG kMsrBaseMask = 0xFFFF;

bool FindBase(DRIVER_STATE* s) {
    int info[4] = {};
    CpuId(info, 0);
    // I/O port numbers are 16 bits wide, so the upper bits are dropped: a register value of
    // 0x10B00 gives base 0x0B00.
    s->SmbusBase = static_cast<ULONG>(ReadMsr(kSmbusMsr) & kMsrBaseMask);
    return true;
}

}  // namespace

const HostFamily kAmdHost{VENDOR_AMD, nullptr, FindBase, false, AmdRead, AmdWrite};

}  // namespace qmv::zendrel::driver
