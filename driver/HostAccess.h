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

inline bool IsWord(const SMBUS_REQUEST& r) {
    return r.Operation == OP_READ_WORD || r.Operation == OP_WRITE_WORD;
}
inline bool IsBlock(const SMBUS_REQUEST& r) {
    return r.Operation == OP_BLOCK_READ || r.Operation == OP_BLOCK_WRITE;
}
inline UCHAR ReadAddress(const SMBUS_REQUEST& r) {
    return static_cast<UCHAR>(r.Address + 1);
}

// Transfers of each family (HostIch.cpp, HostFamilies.cpp).
NTSTATUS IchRead(Host h, Wait w, bool initialDelay);
NTSTATUS IchWrite(Host h, Wait w);
NTSTATUS SchRead(Host h);
NTSTATUS SchWrite(Host h);
NTSTATUS NvidiaTransfer(Host h, bool read);
NTSTATUS SisTransfer(Host h, bool read);
NTSTATUS AliRead(Host h);
NTSTATUS AliWrite(Host h);
NTSTATUS AmdRead(Host h);
NTSTATUS AmdWrite(Host h);

}  // namespace qmv::zendrel::driver
