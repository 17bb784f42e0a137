// The NVIDIA host: one protocol write runs a byte or word transfer; its
// waits count register reads. Two channels, each with its own base.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

namespace nv {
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
constexpr UCHAR kClearAll = 0xFF;
}  // namespace nv

// NVIDIA: one protocol write runs the transfer.
NTSTATUS NvidiaComplete(Host h) {
    UCHAR status = 0;
    const bool done = Wait::counted(h.s, kCountedWait).until([&] {
        status = h.in(nv::kStatus);
        return (status & nv::kDone) != 0;
    });
    if (done && (status & nv::kErrors) == 0) return STATUS_SUCCESS;
    h.out(nv::kStatus, nv::kClearAll);
    return done ? STATUS_UNSUCCESSFUL : STATUS_TIMEOUT;
}

NTSTATUS NvidiaTransfer(Host h, bool read) {
    SMBUS_REQUEST& r = h.r();
    // Block transfers have no protocol on this host.
    if (IsBlock(r)) return STATUS_INVALID_DEVICE_REQUEST;
    const bool word = IsWord(r);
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
        if (word) result |= static_cast<USHORT>(h.in(nv::kData1) << 8);
        r.Result = result;
    } else {
        Delay(kWriteSettleMs);
    }
    return STATUS_SUCCESS;
}

// Setup: the LPC bridge's enable, the channel bases in the SMBus
// function, the auxiliary window the ISA bridge records.
namespace nv_pci {
constexpr ULONG kEnable = 0x8C;  // in the ISA bridge
constexpr ULONG kSmbusHidden = 0x00010000;
constexpr USHORT kNewController = 0x026F;  // from this device on, the bases sit in BAR 4 / 5
constexpr ULONG kOldFirstBase = 0x50;
constexpr ULONG kOldSecondBase = 0x54;
constexpr USHORT kAuxControllerA = 0x005C;
constexpr USHORT kAuxControllerB = 0x003D;
constexpr ULONG kAuxWindow = 0x68;  // in the ISA bridge
constexpr ULONG kAuxWindowAddress = 0xFFFE;
constexpr ULONG kAuxWriteUnlock = 0x7FFFFFFF;  // cleared before every write
}  // namespace nv_pci

ULONG EnableRegister(USHORT) {
    return nv_pci::kEnable;
}

constexpr EnableChange kChanges[] = {
    {0x0050, ~nv_pci::kSmbusHidden, 0},
    {0x0060, ~nv_pci::kSmbusHidden, 0},
};

constexpr BridgeEnable kEnable{EnableRegister, &DRIVER_STATE::SavedNvidia, kChanges, true};

bool HasAuxWindow(USHORT smbusDevice) {
    return smbusDevice == nv_pci::kAuxControllerA || smbusDevice == nv_pci::kAuxControllerB;
}

bool FindBase(DRIVER_STATE* s) {
    if (!FindFunction(kSmbusController, s, &s->SmbusController)) return false;
    const USHORT id = s->SmbusController.DeviceId;
    const bool old = id < nv_pci::kNewController;
    const bool first = s->BusType == BUS_NVIDIA_SMBUS_1;
    const ULONG reg = first ? (old ? nv_pci::kOldFirstBase : pci::kBar4)
                            : (old ? nv_pci::kOldSecondBase : pci::kBar5);
    s->SmbusBase = ReadConfig32(s->SmbusController, reg);
    if (HasAuxWindow(id) && FindFunction(kIsaBridge, s, &s->IsaBridge)) {
        s->AuxWindowBase = static_cast<USHORT>(ReadConfig16(s->IsaBridge, nv_pci::kAuxWindow) &
                                               nv_pci::kAuxWindowAddress);
    }
    return true;
}

NTSTATUS Read(Host h) {
    return NvidiaTransfer(h, true);
}

NTSTATUS Write(Host h) {
    return NvidiaTransfer(h, false);
}

}  // namespace

const HostFamily kNvidiaHost{VENDOR_NVIDIA, &kEnable, FindBase, true, Read, Write};

bool AuxWindowAnswered(const DRIVER_STATE* s) {
    // The window exists only where bus selection recorded it.
    const PCI_DEVICE_RECORD& c = s->SmbusController;
    return s->ChipsetBridge.VendorId == VENDOR_NVIDIA && c.VendorId == VENDOR_NVIDIA &&
           HasAuxWindow(c.DeviceId) && s->AuxWindowBase != 0;
}

void AuxWindowAccess(DRIVER_STATE* s, bool read, RAW_REQUEST& raw) {
    const auto port = static_cast<USHORT>(s->AuxWindowBase + raw.Address);
    if (read) {
        raw.ReadValue = READ_PORT_ULONG(port);
        return;
    }
    WRITE_PORT_ULONG(port, READ_PORT_ULONG(port) & nv_pci::kAuxWriteUnlock);
    WRITE_PORT_ULONG(port, raw.WriteValue);
}

}  // namespace qmv::zendrel::driver
