// Register access relative to the SMBus base and the two kinds of waits the
// host families use.
#pragma once

#include "driver/Zendrel.h"

namespace qmv::zendrel::driver {

struct Host {
    DRIVER_STATE* s;

    UCHAR in(ULONG reg) const { return READ_PORT_UCHAR(static_cast<USHORT>(s->SmbusBase + reg)); }
    void out(ULONG reg, UCHAR value) const {
        WRITE_PORT_UCHAR(static_cast<USHORT>(s->SmbusBase + reg), value);
    }
    SMBUS_REQUEST& r() const { return s->Request; }
};

// A timed wait (the 2000 ms timer) or a counted wait of n register reads.
struct Wait {
    DRIVER_STATE* s;
    ULONG reads;  // 0: timed

    static Wait timed(DRIVER_STATE* s) { return {s, 0}; }
    static Wait counted(DRIVER_STATE* s, ULONG n) { return {s, n}; }

    // True when the condition held before the wait ran out.
    template <class Condition>
    bool until(Condition condition) const {
        if (reads == 0) {
            ArmTimeout(s, kTimedWaitMs);
            while (!condition()) {
                if (s->TimedOut != 0) return false;
            }
            return true;
        }
        for (ULONG i = 0; i < reads; ++i) {
            if (condition()) return true;
        }
        return false;
    }
};

// What a write waits before the next transfer, and a block before and after.
constexpr ULONG kWriteSettleMs = 10;
constexpr ULONG kBlockSettleMs = 100;

// The byte-by-byte block loops of the hosts with one block data register
// (ICH-style and ALi): a byte-ready wait per byte, a last-byte mark before
// the last read, and a status clear after each byte.
struct BlockBytes {
    ULONG data;    // the block data register
    ULONG status;  // the status register and the value that clears it
    UCHAR clear;
    ULONG lastMark;  // the register and value that mark the last byte of a read
    UCHAR lastValue;
};

template <class Ready, class Abort>
NTSTATUS ReadBlockBytes(Host h, const BlockSpan& span, const BlockBytes& b, Ready ready,
                        Abort abort) {
    SMBUS_REQUEST& r = h.r();
    for (ULONG i = 0; i < span.count; ++i) {
        if (!ready()) {
            abort();
            return STATUS_TIMEOUT;
        }
        if (i + 1 == span.count) h.out(b.lastMark, b.lastValue);
        r.Buffer[span.start + i] = h.in(b.data);
        h.out(b.status, b.clear);
    }
    h.out(b.status, b.clear);
    return STATUS_SUCCESS;
}

template <class Ready, class Abort>
NTSTATUS WriteBlockBytes(Host h, const BlockSpan& span, const BlockBytes& b, Ready ready,
                         Abort abort) {
    SMBUS_REQUEST& r = h.r();
    for (ULONG i = 0; i < span.count; ++i) {
        h.out(b.data, r.Buffer[span.start + i]);
        if (!ready()) {
            abort();
            return STATUS_TIMEOUT;
        }
        h.out(b.status, b.clear);
    }
    Delay(kBlockSettleMs);
    return STATUS_SUCCESS;
}

inline bool IsWord(const SMBUS_REQUEST& r) {
    return r.Operation == OP_READ_WORD || r.Operation == OP_WRITE_WORD;
}
inline bool IsBlock(const SMBUS_REQUEST& r) {
    return r.Operation == OP_BLOCK_READ || r.Operation == OP_BLOCK_WRITE;
}
inline UCHAR ReadAddress(const SMBUS_REQUEST& r) {
    return static_cast<UCHAR>(r.Address + 1);
}

}  // namespace qmv::zendrel::driver
