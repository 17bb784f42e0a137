// The chipset hosts through their family's descriptor: the enable in the ISA
// bridge, base discovery, the bridge restore and the transfers.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

ULONG Changed(const BridgeEnable& e, USHORT isaDevice, ULONG value) {
    for (const EnableChange& c : e.changes) {
        if (c.isaDevice == isaDevice || c.isaDevice == kEveryIsaBridge) {
            return (value & c.keep) | c.set;
        }
    }
    return value;
}

void EnableHost(DRIVER_STATE* s, const HostFamily& f) {
    if (f.enable == nullptr) return;
    // Without the ISA bridge there is no register to change.
    if (!FindFunction(kIsaBridge, s, &s->IsaBridge)) return;
    const BridgeEnable& e = *f.enable;
    const USHORT isa = s->IsaBridge.DeviceId;
    const ULONG reg = e.reg(isa);
    const ULONG value = ReadConfig32(s->IsaBridge, reg);
    s->*e.saved = value;
    WriteConfig32(s->IsaBridge, reg, Changed(e, isa, value));
}

NTSTATUS ChipsetTransfer(DRIVER_STATE* s, bool read) {
    // Without a recorded base the registers would land on whatever sits at
    // port 0: refuse instead.
    if (s->SmbusBase == 0) return STATUS_UNSUCCESSFUL;
    const HostFamily* f = SelectedHost(s);
    if (f == nullptr) return STATUS_UNSUCCESSFUL;
    return read ? f->read(Host{s}) : f->write(Host{s});
}

}  // namespace

const HostFamily* SelectedHost(const DRIVER_STATE* s) {
    const HostFamily* f = FamilyOfBus(s->BusType);
    if (f == nullptr || s->ChipsetBridge.VendorId != f->vendor) return nullptr;
    return f;
}

bool SetUpHost(DRIVER_STATE* s) {
    const HostFamily* f = SelectedHost(s);
    if (f == nullptr) return false;
    EnableHost(s, *f);
    if (!f->findBase(s)) return false;
    if (f->baseIsIoRegister) s->SmbusBase &= ~pci::kIoSpaceFlag;
    return true;
}

void RestoreBridge(DRIVER_STATE* s) {
    const HostFamily* f = SelectedHost(s);
    if (f == nullptr || f->enable == nullptr || !f->enable->restored) return;
    if (s->IsaBridge.VendorId == 0) return;
    const BridgeEnable& e = *f->enable;
    WriteConfig32(s->IsaBridge, e.reg(s->IsaBridge.DeviceId), s->*e.saved);
}

NTSTATUS ChipsetRead(DRIVER_STATE* s) {
    return ChipsetTransfer(s, true);
}
NTSTATUS ChipsetWrite(DRIVER_STATE* s) {
    return ChipsetTransfer(s, false);
}

}  // namespace qmv::zendrel::driver
