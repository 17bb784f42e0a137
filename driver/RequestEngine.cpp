// The request engine: one SMBus request block run as the bus's byte, word
// or block transfers, and the clipped block geometry.
#include <cstring>

#include "driver/Zendrel.h"

namespace qmv::zendrel::driver {

namespace {

// Each block of the full read asks for 15, which counts one more than the data bytes, so 14 arrive
// per step. Offsets 0, 14, ... 252 make 19 blocks, and the last has only registers 252 to 255 left
// to fill.
constexpr ULONG kReadAllBlockStep = 14;
constexpr ULONG kReadAllBlockCount = 15;
constexpr ULONG kReadAllLastOffset = 252;

NTSTATUS ReadDispatch(DRIVER_STATE* s) {
    if (IsChipsetBus(s->BusType)) return ChipsetRead(s);
    if (s->BusType == BUS_PARALLEL_PORT || IsDisplayBus(s->BusType)) return BitBangRead(s);
    return STATUS_UNSUCCESSFUL;
}

NTSTATUS WriteDispatch(DRIVER_STATE* s) {
    if (IsChipsetBus(s->BusType)) return ChipsetWrite(s);
    if (s->BusType == BUS_PARALLEL_PORT || IsDisplayBus(s->BusType)) return BitBangWrite(s);
    return STATUS_UNSUCCESSFUL;
}

// Splits the command into low and high byte; for indexes below 256 this also clears Reserved0.
void SetCommand(SMBUS_REQUEST& r, USHORT command) {
    r.Command = static_cast<UCHAR>(command);
    r.Reserved0 = static_cast<UCHAR>(command >> 8);
}

}  // namespace

NTSTATUS RequestEngine(DRIVER_STATE* s) {
    SMBUS_REQUEST& r = s->Request;
    switch (r.Operation) {
        case OP_READ_ALL:
            // The dispatched read gets only the state, so the operation is rewritten in the
            // request block and stays rewritten on return.
            r.Operation = OP_READ_BYTE;
            for (ULONG i = 0; i < kRegisterCount; ++i) {
                SetCommand(r, static_cast<USHORT>(i));
                if (!NT_SUCCESS(ReadDispatch(s))) return STATUS_UNSUCCESSFUL;
                r.Image[i] = static_cast<UCHAR>(r.Result);
            }
            return STATUS_SUCCESS;
        case OP_READ_BYTE:
        case OP_READ_WORD:
            return ReadDispatch(s);
        case OP_WRITE_BYTE:
            // The caller gets the status of the read-back, which runs whatever the write returned.
            WriteDispatch(s);
            r.Operation = OP_READ_BYTE;
            return ReadDispatch(s);
        case OP_WRITE_WORD:
            WriteDispatch(s);
            r.Operation = OP_READ_WORD;
            return ReadDispatch(s);
        case OP_BLOCK_READ: {
            const NTSTATUS status = ReadDispatch(s);
            // The copy covers what the read may have filled, never past the arrays.
            if (r.Offset < kRegisterCount) {
                // ReadCount is one above the data length, and zero must not wrap around. Offset
                // 250 with ReadCount 15 gives 14, cut to the 6 bytes left. The copy runs even when
                // the read failed.
                ULONG n = r.ReadCount == 0 ? 0 : r.ReadCount - 1;
                if (n > kRegisterCount - r.Offset)
                    n = static_cast<ULONG>(kRegisterCount - r.Offset);
                std::memcpy(&r.Image[r.Offset], &r.Buffer[r.Offset], n);
            }
            return status;
        }
        case OP_BLOCK_WRITE:
            return WriteDispatch(s);
        case OP_READ_ALL_BLOCKS:
            r.Operation = OP_BLOCK_READ;
            r.ReadCount = kReadAllBlockCount;
            for (ULONG offset = 0; offset <= kReadAllLastOffset; offset += kReadAllBlockStep) {
                r.Offset = offset;
                if (!NT_SUCCESS(ReadDispatch(s))) return STATUS_UNSUCCESSFUL;
            }
            // Image is filled only after every block succeeded; a failure leaves it as it was.
            // Offset and ReadCount keep the last block's values.
            std::memcpy(r.Image, r.Buffer, kRegisterCount);
            return STATUS_SUCCESS;
        default:
            return STATUS_INVALID_DEVICE_REQUEST;
    }
}

BlockSpan BlockReadSpan(const SMBUS_REQUEST& r) {
    // Only the low byte of Offset counts, so 0x105 starts at 5. Starts above the limit all
    // collapse to one past it.
    ULONG start = r.Offset & 0xFF;
    if (start > kMaxBlockReadOffset) start = kMaxBlockReadOffset + 1;
    ULONG count = r.ReadCount == 0 ? 0 : r.ReadCount - 1;
    if (count > kRegisterCount - start) count = static_cast<ULONG>(kRegisterCount - start);
    return {start, count};
}

BlockSpan BlockWriteSpan(const SMBUS_REQUEST& r) {
    const ULONG start = r.Offset & 0xFF;
    // Unlike ReadCount, WriteCount is the plain byte count: start 250 with count 10 is cut to 6.
    ULONG count = r.WriteCount;
    if (count > kRegisterCount - start) count = static_cast<ULONG>(kRegisterCount - start);
    return {start, count};
}

}  // namespace qmv::zendrel::driver
