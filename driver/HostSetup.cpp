// Per family: the host enable bus selection runs, where the host's I/O base
// comes from, the bridge restore, and which transfer routines serve it.
#include "driver/HostAccess.h"

namespace qmv::zendrel::driver {

namespace {

constexpr USHORT kSchIsaBridge = 0x8119;
constexpr USHORT kSis0008 = 0x0008;
constexpr USHORT kSis0964 = 0x0964;
constexpr USHORT kSis0965 = 0x0965;
constexpr USHORT kSis0968 = 0x0968;
constexpr USHORT kNvidiaNewController = 0x026F;
constexpr USHORT kNvidiaAuxA = 0x005C;
constexpr USHORT kNvidiaAuxB = 0x003D;
constexpr ULONG kAmdSmbusMsr = 0x5140000B;
constexpr ULONG kViaEnableBit = 0x00010000;

// The ISA bridge register holding each family's host enable.
ULONG EnableRegister(const DRIVER_STATE* s, ULONG** slot, DRIVER_STATE* w) {
    const USHORT isa = s->IsaBridge.DeviceId;
    switch (s->ChipsetBridge.VendorId) {
        case VENDOR_INTEL:
            *slot = &w->SavedIntel;
            return isa == kSchIsaBridge ? 0x40 : 0xF0;
        case VENDOR_NVIDIA:
            *slot = &w->SavedNvidia;
            return 0x8C;
        case VENDOR_VIA:
            *slot = &w->SavedVia;
            return 0xD0;
        case VENDOR_SIS:
            *slot = &w->SavedSis;
            return isa == kSis0968 ? 0x9A : 0x74;
        case VENDOR_ALI:
            *slot = &w->SavedAli;
            return 0x80;
        default:
            *slot = nullptr;
            return 0;
    }
}

ULONG EnableValue(USHORT isaDevice, ULONG value) {
    switch (isaDevice) {
        case 0x0008:
            return value & 0xEFFFFFFFu;
        case 0x0050:
        case 0x0060:
            return value & ~0x00010000u;
        case 0x0964:
        case 0x0965:
            return value | 0x00030000u;
        case 0x0968:
        case 0x1563:
            return value | 0x00000003u;
        case 0x2410:
        case 0x2420:
        case 0x2440:
        case 0x244C:
            return (value & ~0x00080000u) | 0x01000000u;
        case 0x24C0:
            return (value & 0x00F60000u) | 0x00010000u;
        case 0x8119:
            return value | 0x80000000u;
        default:
            return value;
    }
}

// The search fills the record afresh; a stale vendor from an earlier
// selection must not pass for a found function.
bool FindInto(PciClass c, DRIVER_STATE* s, PCI_DEVICE_RECORD* r) {
    *r = PCI_DEVICE_RECORD{};
    return FindPciFunction(c, s->BusType, r);
}

USHORT ConfigWord(const PCI_DEVICE_RECORD& r, ULONG offset) {
    return static_cast<USHORT>(ReadConfig32(r, offset));
}

}  // namespace

NTSTATUS HostEnable(DRIVER_STATE* s) {
    const USHORT vendor = s->ChipsetBridge.VendorId;
    if (vendor == VENDOR_AMD || vendor == VENDOR_ATI) return STATUS_SUCCESS;
    // Without the ISA bridge there is no register to change.
    if (!FindInto(kIsaBridge, s, &s->IsaBridge)) return STATUS_SUCCESS;
    ULONG* saved = nullptr;
    const ULONG reg = EnableRegister(s, &saved, s);
    if (saved == nullptr) return STATUS_SUCCESS;
    ULONG value = ReadConfig32(s->IsaBridge, reg);
    *saved = value;
    if (vendor == VENDOR_VIA) value |= kViaEnableBit;
    WriteConfig32(s->IsaBridge, reg, EnableValue(s->IsaBridge.DeviceId, value));
    return STATUS_SUCCESS;
}

bool BaseDiscovery(DRIVER_STATE* s) {
    switch (s->ChipsetBridge.VendorId) {
        case VENDOR_INTEL:
            FindInto(kIsaBridge, s, &s->IsaBridge);
            if (s->IsaBridge.DeviceId == kSchIsaBridge) {
                if (!FindInto(kIsaBridge, s, &s->SmbusController)) return false;
                s->SmbusBase = ReadConfig32(s->SmbusController, 0x40) & 0x7FFFFFFFu;
                return true;
            }
            if (!FindInto(kSmbusController, s, &s->SmbusController)) return false;
            s->SmbusBase = ReadConfig32(s->SmbusController, 0x20);
            return true;
        case VENDOR_NVIDIA: {
            if (!FindInto(kSmbusController, s, &s->SmbusController)) return false;
            const USHORT id = s->SmbusController.DeviceId;
            const bool old = id < kNvidiaNewController;
            const ULONG reg =
                s->BusType == BUS_NVIDIA_SMBUS_1 ? (old ? 0x50 : 0x20) : (old ? 0x54 : 0x24);
            s->SmbusBase = ReadConfig32(s->SmbusController, reg);
            if (id == kNvidiaAuxA || id == kNvidiaAuxB) {
                if (FindInto(kIsaBridge, s, &s->IsaBridge)) {
                    s->AuxWindowBase = static_cast<USHORT>(ConfigWord(s->IsaBridge, 0x68) & ~1u);
                }
            }
            return true;
        }
        case VENDOR_VIA:
            if (!FindInto(kSmbusController, s, &s->SmbusController) &&
                !FindInto(kIsaBridge, s, &s->SmbusController)) {
                return false;
            }
            s->SmbusBase = ConfigWord(s->SmbusController, 0xD0);
            return true;
        case VENDOR_ATI:
            if (!FindInto(kSmbusController, s, &s->SmbusController)) return false;
            s->SmbusBase = ReadConfig32(s->SmbusController, 0x90);
            return true;
        case VENDOR_SIS: {
            FindInto(kIsaBridge, s, &s->IsaBridge);
            const USHORT isa = s->IsaBridge.DeviceId;
            if (isa == kSis0008) {
                if (!FindInto(kSmbusController, s, &s->SmbusController)) return false;
                s->SmbusBase = ReadConfig32(s->SmbusController, 0x20) & ~1u;
            } else if (isa == kSis0964 || isa == kSis0965 || isa == kSis0968) {
                if (!FindInto(kIsaBridge, s, &s->SmbusController)) return false;
                const ULONG reg = isa == kSis0968 ? 0x9A : 0x74;
                const ULONG window = ReadConfig32(s->SmbusController, reg) & 0xFF00u;
                s->SmbusBase = window + (isa == kSis0964 ? 0xE0 : isa == kSis0965 ? 0xD0 : 0);
            }
            return true;
        }
        case VENDOR_ALI:
            if (!FindInto(kSmbusController, s, &s->SmbusController)) return false;
            s->SmbusBase = ReadConfig32(s->SmbusController, 0x80) >> 4;
            return true;
        case VENDOR_AMD: {
            int info[4] = {};
            CpuId(info, 0);
            s->SmbusBase = static_cast<ULONG>(ReadMsr(kAmdSmbusMsr) & 0xFFFF);
            return true;
        }
        default:
            return false;
    }
}

void RestoreBridge(DRIVER_STATE* s) {
    const ULONG t = s->BusType;
    if (t != BUS_INTEL_SMBUS && t != BUS_NVIDIA_SMBUS_1 && t != BUS_NVIDIA_SMBUS_2) return;
    const USHORT vendor = s->ChipsetBridge.VendorId;
    if ((vendor != VENDOR_INTEL && vendor != VENDOR_NVIDIA) || s->IsaBridge.VendorId == 0) return;
    ULONG* saved = nullptr;
    const ULONG reg = EnableRegister(s, &saved, s);
    if (saved != nullptr) WriteConfig32(s->IsaBridge, reg, *saved);
}

namespace {

NTSTATUS ChipsetTransfer(DRIVER_STATE* s, bool read) {
    // Without a recorded base the registers would land on whatever sits at
    // port 0: refuse instead.
    if (s->SmbusBase == 0) return STATUS_UNSUCCESSFUL;
    const Host h{s};
    switch (s->ChipsetBridge.VendorId) {
        case VENDOR_INTEL:
            if (s->IsaBridge.DeviceId == kSchIsaBridge) return read ? SchRead(h) : SchWrite(h);
            return read ? IchRead(h, Wait::timed(s), false) : IchWrite(h, Wait::timed(s));
        case VENDOR_VIA:
            return read ? IchRead(h, Wait::counted(s, kCountedWait), true)
                        : IchWrite(h, Wait::counted(s, kCountedWait));
        case VENDOR_ATI:
            return read ? IchRead(h, Wait::counted(s, kCountedWait), false)
                        : IchWrite(h, Wait::counted(s, kCountedWait));
        case VENDOR_NVIDIA:
            return NvidiaTransfer(h, read);
        case VENDOR_SIS:
            return SisTransfer(h, read);
        case VENDOR_ALI:
            return read ? AliRead(h) : AliWrite(h);
        case VENDOR_AMD:
            return read ? AmdRead(h) : AmdWrite(h);
        default:
            return STATUS_UNSUCCESSFUL;
    }
}

}  // namespace

NTSTATUS ChipsetRead(DRIVER_STATE* s) {
    return ChipsetTransfer(s, true);
}
NTSTATUS ChipsetWrite(DRIVER_STATE* s) {
    return ChipsetTransfer(s, false);
}

}  // namespace qmv::zendrel::driver
