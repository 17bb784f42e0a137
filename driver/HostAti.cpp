// The ATI host: the ICH-style register set with counted waits, never
// enabled, its base in the SMBus function.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

constexpr ULONG kSmbusBase = 0x90;

bool FindBase(DRIVER_STATE* s) {
    if (!FindFunction(kSmbusController, s, &s->SmbusController)) return false;
    s->SmbusBase = ReadConfig32(s->SmbusController, kSmbusBase);
    return true;
}

NTSTATUS Read(Host h) {
    return IchRead(h, Wait::counted(h.s, kCountedWait), false);
}

NTSTATUS Write(Host h) {
    return IchWrite(h, Wait::counted(h.s, kCountedWait));
}

}  // namespace

const HostFamily kAtiHost{VENDOR_ATI, nullptr, FindBase, true, Read, Write};

}  // namespace qmv::zendrel::driver
