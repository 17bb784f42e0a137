// The SiS host: byte and word transfers with counted waits, no block
// protocol; the 0x0968 bridge moves data through one port.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

namespace sis {
constexpr ULONG kStatus = 0;
constexpr ULONG kBusy = 2;
constexpr ULONG kControl = 3;
constexpr ULONG kAddress = 4;
constexpr ULONG kCommand = 5;
constexpr ULONG kData0 = 8;
constexpr ULONG kData1 = 9;
// On the 0x0968 both bytes of a word pass through this one port, so the order of the accesses
// decides which is low and which is high.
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

// The two directions prepare the host differently. A read clears the status and waits for the busy
// bits to drop before it loads the address. A write loads address, command and data first, then
// clears the status and waits for it to read zero. Both then start the transfer and wait for the
// status to equal the done value.
NTSTATUS SisTransfer(Host h, bool read) {
    SMBUS_REQUEST& r = h.r();
    if (IsBlock(r)) return STATUS_INVALID_DEVICE_REQUEST;
    const bool word = IsWord(r);
    // Relies on FindBase having recorded the ISA bridge during bus selection.
    const bool port0968 = h.s->IsaBridge.DeviceId == sis::kDevice0968;
    const Wait counted = Wait::counted(h.s, kCountedWait);
    if (read) {
        h.out(sis::kStatus, sis::kClear);
        const bool idle = Wait::counted(h.s, kSisBusyWait).until([&] {
            return (h.in(sis::kBusy)&sis::kBusyBits) == 0;
        });
        if (!idle) {
            // A host still busy when the wait runs out is sent a kill, and the request fails
            // without a retry.
            h.out(sis::kControl, sis::kKill);
            return STATUS_TIMEOUT;
        }
        h.out(sis::kAddress, ReadAddress(r));
        h.out(sis::kCommand, r.Command);
        h.out(sis::kControl, word ? sis::kStartWord : sis::kStartByte);
        // The whole register is compared, so done together with another flag (0x0A, say) does not
        // count and the wait runs on to its timeout.
        if (!counted.until([&] { return h.in(sis::kStatus) == sis::kDone; })) return STATUS_TIMEOUT;
        USHORT result = h.in(port0968 ? sis::kDataPort0968 : sis::kData0);
        if (word) {
            // The low byte was read first, so on the 0x0968 a second read of the same port
            // supplies the high byte. The two reads must not be swapped or repeated.
            result |= static_cast<USHORT>(h.in(port0968 ? sis::kDataPort0968 : sis::kData1) << 8);
        }
        r.Result = result;
        return STATUS_SUCCESS;
    }
    h.out(sis::kAddress, r.Address);
    h.out(sis::kCommand, r.Command);
    h.out(port0968 ? sis::kDataPort0968 : sis::kData0, r.DataLow);
    if (word) h.out(port0968 ? sis::kDataPort0968 : sis::kData1, r.DataHigh);
    h.out(sis::kStatus, sis::kClear);
    if (!counted.until([&] { return h.in(sis::kStatus) == 0; })) return STATUS_TIMEOUT;
    h.out(sis::kControl, word ? sis::kStartWord : sis::kStartByte);
    if (!counted.until([&] { return h.in(sis::kStatus) == sis::kDone; })) return STATUS_TIMEOUT;
    // Done alone does not end a write: bit 1 of the busy register must drop as well. Bit 0, which
    // a read also checks before it starts, is ignored here.
    if (!counted.until([&] { return (h.in(sis::kBusy)&sis::kBusyWrite) == 0; })) {
        return STATUS_TIMEOUT;
    }
    Delay(kWriteSettleMs);
    return STATUS_SUCCESS;
}

// Setup: the bridge's enable and, for the newer bridges, the window the
// host sits in.
namespace sis_pci {
constexpr ULONG kEnable = 0x74;  // in the ISA bridge; the 0x0968 keeps it at 0x9A
constexpr ULONG kEnable0968 = 0x9A;
constexpr ULONG kDisabled0008 = 0x10000000;
constexpr ULONG kEnable096x = 0x00030000;
constexpr ULONG kEnable0968Bits = 0x00000003;
constexpr USHORT kBridge0008 = 0x0008;  // the host is its own SMBus function
constexpr USHORT kBridge0964 = 0x0964;
constexpr USHORT kBridge0965 = 0x0965;
constexpr ULONG kWindowMask = 0xFF00;  // the host's window in the enable register
constexpr ULONG kHostIn0964Window = 0xE0;
constexpr ULONG kHostIn0965Window = 0xD0;
}  // namespace sis_pci

// Serves both EnableHost, which changes this register, and FindBase, which reads the host's window
// from it on the newer bridges.
ULONG EnableRegister(USHORT isaDevice) {
    return isaDevice == sis::kDevice0968 ? sis_pci::kEnable0968 : sis_pci::kEnable;
}

constexpr ULONG kAll = 0xFFFFFFFF;
// The 0x0008 has a disable bit to clear (bit 28), the others have two enable bits to set: 16 and
// 17 on the 0x0964 and 0x0965, 0 and 1 on the 0x0968. A bridge not listed gets its value written
// back unchanged.
constexpr EnableChange kChanges[] = {
    {sis_pci::kBridge0008, ~sis_pci::kDisabled0008, 0},
    {sis_pci::kBridge0964, kAll, sis_pci::kEnable096x},
    {sis_pci::kBridge0965, kAll, sis_pci::kEnable096x},
    {sis::kDevice0968, kAll, sis_pci::kEnable0968Bits},
};

// With restored false, RestoreBridge returns before writing, so the host stays enabled even though
// the old value was saved.
constexpr BridgeEnable kEnable{EnableRegister, &DRIVER_STATE::SavedSis, kChanges, false};

// Another bridge leaves the base as it was.
bool FindBase(DRIVER_STATE* s) {
    // The result is not checked: the record is emptied before the search, so a missing bridge
    // matches no branch below and the function still returns true.
    FindFunction(kIsaBridge, s, &s->IsaBridge);
    const USHORT isa = s->IsaBridge.DeviceId;
    if (isa == sis_pci::kBridge0008) {
        if (!FindFunction(kSmbusController, s, &s->SmbusController)) return false;
        s->SmbusBase = ReadConfig32(s->SmbusController, pci::kBar4) & ~pci::kIoSpaceFlag;
    } else if (isa == sis_pci::kBridge0964 || isa == sis_pci::kBridge0965 ||
               isa == sis::kDevice0968) {
        // The bridge is recorded as the SMBus controller too, because the host's window sits in
        // its own configuration space.
        if (!FindFunction(kIsaBridge, s, &s->SmbusController)) return false;
        const ULONG window =
            ReadConfig32(s->SmbusController, EnableRegister(isa)) & sis_pci::kWindowMask;
        // Bits 8 to 15 give the window and the bridge decides the offset in it: a register value
        // of 0x00030C00 gives 0x0CE0 on the 0x0964, 0x0CD0 on the 0x0965 and 0x0C00 on the 0x0968.
        s->SmbusBase = window + (isa == sis_pci::kBridge0964   ? sis_pci::kHostIn0964Window
                                 : isa == sis_pci::kBridge0965 ? sis_pci::kHostIn0965Window
                                                               : 0);
    }
    return true;
}

NTSTATUS Read(Host h) {
    return SisTransfer(h, true);
}

NTSTATUS Write(Host h) {
    return SisTransfer(h, false);
}

}  // namespace

const HostFamily kSisHost{VENDOR_SIS, &kEnable, FindBase, true, Read, Write};

}  // namespace qmv::zendrel::driver
