// The Intel hosts: the ICH-style host, its SMBus function's base in BAR 4,
// and the SCH-style host, whose base the ISA bridge keeps. Both wait on the
// 2000 ms timer.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

namespace ich {
// The LPC bridge's function-disable register (its upper half).
constexpr ULONG kFunctionDisable = 0xF0;
constexpr ULONG kSmbusDisabled = 0x00080000;  // bit 19
constexpr ULONG kEnableBit24 = 0x01000000;
constexpr ULONG kEnableBit16 = 0x00010000;
constexpr ULONG kKeptBy24C0 = 0x00F60000;
}  // namespace ich

namespace sch {
constexpr USHORT kBridgeDevice = 0x8119;
// The ISA bridge's SMBus base register, its top bit the base's enable.
constexpr ULONG kSmbusBase = 0x40;
constexpr ULONG kBaseEnable = 0x80000000;
}  // namespace sch

bool IsSch(const DRIVER_STATE* s) {
    return s->IsaBridge.DeviceId == sch::kBridgeDevice;
}

ULONG EnableRegister(USHORT isaDevice) {
    return isaDevice == sch::kBridgeDevice ? sch::kSmbusBase : ich::kFunctionDisable;
}

constexpr ULONG kAll = 0xFFFFFFFF;
constexpr EnableChange kChanges[] = {
    {0x2410, ~ich::kSmbusDisabled, ich::kEnableBit24},
    {0x2420, ~ich::kSmbusDisabled, ich::kEnableBit24},
    {0x2440, ~ich::kSmbusDisabled, ich::kEnableBit24},
    {0x244C, ~ich::kSmbusDisabled, ich::kEnableBit24},
    {0x24C0, ich::kKeptBy24C0, ich::kEnableBit16},
    {sch::kBridgeDevice, kAll, sch::kBaseEnable},
};

constexpr BridgeEnable kEnable{EnableRegister, &DRIVER_STATE::SavedIntel, kChanges, true};

bool FindBase(DRIVER_STATE* s) {
    FindFunction(kIsaBridge, s, &s->IsaBridge);
    if (IsSch(s)) {
        // The SCH's SMBus base sits in the ISA bridge itself.
        if (!FindFunction(kIsaBridge, s, &s->SmbusController)) return false;
        s->SmbusBase = ReadConfig32(s->SmbusController, sch::kSmbusBase) & ~sch::kBaseEnable;
        return true;
    }
    if (!FindFunction(kSmbusController, s, &s->SmbusController)) return false;
    s->SmbusBase = ReadConfig32(s->SmbusController, pci::kBar4);
    return true;
}

NTSTATUS Read(Host h) {
    return IsSch(h.s) ? SchRead(h) : IchRead(h, Wait::timed(h.s), false);
}

NTSTATUS Write(Host h) {
    return IsSch(h.s) ? SchWrite(h) : IchWrite(h, Wait::timed(h.s));
}

}  // namespace

const HostFamily kIntelHost{VENDOR_INTEL, &kEnable, FindBase, true, Read, Write};

}  // namespace qmv::zendrel::driver
