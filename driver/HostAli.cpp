// The ALi host: byte, word and block transfers with counted waits; blocks
// move byte by byte through one data register.
#include "driver/HostFamily.h"

namespace qmv::zendrel::driver {

namespace {

namespace ali {
constexpr ULONG kStatus = 0;
constexpr ULONG kLast = 1;
constexpr ULONG kControl = 2;
constexpr ULONG kCommand = 3;  // the block address register for block transfers
constexpr ULONG kAddress = 4;
constexpr ULONG kData0 = 5;  // also the block count
constexpr ULONG kData1 = 6;
constexpr ULONG kBlockData = 7;  // and the block command, written before the start
constexpr UCHAR kClear = 0xFF;
constexpr UCHAR kReady = 0x80;
constexpr UCHAR kStartByte = 0x50;
constexpr UCHAR kStartWord = 0x58;
constexpr UCHAR kBlockProtocol = 0x28;
constexpr UCHAR kStartBlock = 0x68;
constexpr UCHAR kLastByte = 0x40;
constexpr UCHAR kAbortRead = 0x04;
constexpr UCHAR kAbortWrite = 0x36;
}  // namespace ali

constexpr BlockBytes kAliBlock{ali::kBlockData, ali::kStatus, ali::kClear, ali::kLast,
                               ali::kLastByte};

bool AliSettle(Host h) {
    return Wait::counted(h.s, kShortCountedWait).until([&] {
        return h.in(ali::kStatus) == ali::kReady;
    });
}

// ALi byte / word steps after the registers are loaded.
NTSTATUS AliRun(Host h, bool word) {
    h.out(ali::kStatus, ali::kClear);
    if (!AliSettle(h)) {
        h.in(ali::kLast);
        return STATUS_TIMEOUT;
    }
    h.out(ali::kControl, word ? ali::kStartWord : ali::kStartByte);
    if (!AliSettle(h)) {
        h.in(ali::kLast);
        return STATUS_TIMEOUT;
    }
    const bool ready = Wait::counted(h.s, kShortCountedWait).until([&] {
        return (h.in(ali::kStatus)&ali::kReady) != 0;
    });
    return ready ? STATUS_SUCCESS : STATUS_TIMEOUT;
}

bool AliByteReady(Host h) {
    return Wait::counted(h.s, kShortCountedWait).until([&] {
        return (h.in(ali::kStatus)&ali::kReady) != 0;
    });
}

NTSTATUS AliRead(Host h) {
    SMBUS_REQUEST& r = h.r();
    if (!IsBlock(r)) {
        h.out(ali::kAddress, ReadAddress(r));
        h.out(ali::kCommand, r.Command);
        const NTSTATUS status = AliRun(h, IsWord(r));
        if (status != STATUS_SUCCESS) return status;
        USHORT result = h.in(ali::kData0);
        if (IsWord(r)) result |= static_cast<USHORT>(h.in(ali::kData1) << 8);
        r.Result = result;
        return STATUS_SUCCESS;
    }
    Delay(kBlockSettleMs);
    h.out(ali::kControl, ali::kBlockProtocol);
    h.out(ali::kAddress, r.Address);
    const BlockSpan span = BlockReadSpan(r);
    h.out(ali::kBlockData, static_cast<UCHAR>(span.start));
    h.out(ali::kData0, static_cast<UCHAR>(span.count + 1));
    h.out(ali::kCommand, static_cast<UCHAR>(r.Address | 1));
    h.out(ali::kStatus, ali::kClear);
    h.out(ali::kControl, ali::kStartBlock);
    return ReadBlockBytes(
        h, span, kAliBlock, [&] { return AliByteReady(h); },
        [&] {
            h.out(ali::kControl, ali::kAbortRead);
            h.out(ali::kStatus, ali::kClear);
            h.in(ali::kLast);
        });
}

NTSTATUS AliWrite(Host h) {
    SMBUS_REQUEST& r = h.r();
    if (!IsBlock(r)) {
        h.out(ali::kAddress, r.Address);
        h.out(ali::kCommand, r.Command);
        h.out(ali::kData0, r.DataLow);
        if (IsWord(r)) h.out(ali::kData1, r.DataHigh);
        const NTSTATUS status = AliRun(h, IsWord(r));
        if (status != STATUS_SUCCESS) return status;
        Delay(kWriteSettleMs);
        return STATUS_SUCCESS;
    }
    h.out(ali::kControl, ali::kBlockProtocol);
    const BlockSpan span = BlockWriteSpan(r);
    h.out(ali::kBlockData, static_cast<UCHAR>(span.start));
    h.out(ali::kData0, static_cast<UCHAR>(span.count));
    h.out(ali::kAddress, r.Address);
    // Block transfers take the slave from the block address register, which
    // the byte transfers use for their command: load it, or the block would
    // go to whatever command was last sent.
    h.out(ali::kCommand, r.Address);
    h.out(ali::kStatus, ali::kClear);
    h.out(ali::kControl, ali::kStartBlock);
    return WriteBlockBytes(
        h, span, kAliBlock, [&] { return AliByteReady(h); },
        [&] {
            h.in(ali::kLast);
            h.out(ali::kControl, ali::kAbortWrite);
            h.out(ali::kStatus, ali::kClear);
        });
}

// Setup: the bridge's enable and the base in the SMBus function.
namespace ali_pci {
constexpr ULONG kEnable = 0x80;  // in the ISA bridge
constexpr USHORT kBridge1563 = 0x1563;
constexpr ULONG kEnableBits = 0x00000003;
constexpr ULONG kSmbusBase = 0x80;  // in the SMBus function, the base above bit 4
constexpr ULONG kBaseShift = 4;
}  // namespace ali_pci

ULONG EnableRegister(USHORT) {
    return ali_pci::kEnable;
}

constexpr EnableChange kChanges[] = {{ali_pci::kBridge1563, 0xFFFFFFFF, ali_pci::kEnableBits}};

constexpr BridgeEnable kEnable{EnableRegister, &DRIVER_STATE::SavedAli, kChanges, false};

bool FindBase(DRIVER_STATE* s) {
    if (!FindFunction(kSmbusController, s, &s->SmbusController)) return false;
    s->SmbusBase = ReadConfig32(s->SmbusController, ali_pci::kSmbusBase) >> ali_pci::kBaseShift;
    return true;
}

}  // namespace

const HostFamily kAliHost{VENDOR_ALI, &kEnable, FindBase, false, AliRead, AliWrite};

}  // namespace qmv::zendrel::driver
