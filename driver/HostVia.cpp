// The VIA host: the ICH-style register set with counted waits and a
// millisecond's pause before each byte or word read. Its base and enable
// share one register of the SMBus function (or of the ISA bridge).
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

namespace via_pci {
constexpr ULONG kSmbusBase = 0xD0;  // the base in the low word
constexpr ULONG kHostEnable = 0x00010000;
}  // namespace via_pci

ULONG EnableRegister(USHORT) {
    return via_pci::kSmbusBase;
}

constexpr EnableChange kChanges[] = {{kEveryIsaBridge, 0xFFFFFFFF, via_pci::kHostEnable}};

constexpr BridgeEnable kEnable{EnableRegister, &DRIVER_STATE::SavedVia, kChanges, false};

bool FindBase(DRIVER_STATE* s) {
    if (!FindFunction(kSmbusController, s, &s->SmbusController) &&
        !FindFunction(kIsaBridge, s, &s->SmbusController)) {
        return false;
    }
    s->SmbusBase = ReadConfig16(s->SmbusController, via_pci::kSmbusBase);
    return true;
}

NTSTATUS Read(Host h) {
    return IchRead(h, Wait::counted(h.s, kCountedWait), true);
}

NTSTATUS Write(Host h) {
    return IchWrite(h, Wait::counted(h.s, kCountedWait));
}

}  // namespace

const HostFamily kViaHost{VENDOR_VIA, &kEnable, FindBase, true, Read, Write};

}  // namespace qmv::zendrel::driver
