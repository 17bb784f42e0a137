// The storage box vendor's SDK library as this project builds it for the
// simulated PC: the thirteen entry points the monitor binds by name, with
// their argument orders and results, answering from the box the module
// loader links in (QmvStorageBoxAttach). Texts go out as UTF-16 units.
#include <cstdint>
#include <cstring>

#include "platform/modules/StorageBoxLink.h"

// C linkage keeps the names unmangled, so they can be looked up by name; default visibility keeps
// them exported even in a build that hides symbols.
#define SDK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Shared by all entry points and not owned here: the link and its context must stay valid while
// calls can arrive. Null means no box is attached.
const QmvStorageBoxLink* gBox = nullptr;
// Returned only by OpenSystem() without a box; the other calls that can fail report kFailed.
constexpr int32_t kNotReady = -1;
constexpr int32_t kFailed = 1;
constexpr uint32_t kTextBytes = 1024;

// One text of the box into the caller's buffer; length in units in and out.
int32_t answer(uint32_t box, int what, uint32_t index, uint32_t extra, uint16_t* buffer,
               uint32_t* length) {
    // With a missing argument or no box, *length is left as it was; a failure reported by the box
    // sets it to 0.
    if (gBox == nullptr || buffer == nullptr || length == nullptr) return kFailed;
    char text[kTextBytes];
    const int32_t n = gBox->text(gBox->context, box, what, index, extra, text, sizeof text);
    if (n < 0) {
        *length = 0;
        return kFailed;
    }
    // Cuts the text to the caller's capacity and still reports success: 12 bytes into room for 8
    // units give 8. No terminator is written, so the caller must go by *length.
    const uint32_t units = static_cast<uint32_t>(n) < *length ? static_cast<uint32_t>(n) : *length;
    // Each byte becomes one unit. The unsigned cast keeps a byte such as 0xB0 at 0x00B0 instead of
    // sign-extending it to 0xFFB0.
    for (uint32_t i = 0; i < units; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
    *length = units;
    return 0;
}

}  // namespace

SDK_EXPORT void QmvStorageBoxAttach(const QmvStorageBoxLink* link) {
    gBox = link;
}

SDK_EXPORT int32_t OpenSystem() {
    // The link's own result is passed through unchanged, unlike FirstBox(), which maps nonzero to
    // 0 and zero to kFailed.
    return gBox != nullptr ? gBox->open(gBox->context) : kNotReady;
}

SDK_EXPORT int32_t CloseSystem() {
    // Closing without a box is not an error, so the result is 0 either way.
    if (gBox != nullptr) gBox->close(gBox->context);
    return 0;
}

SDK_EXPORT int32_t FirstBox(uint32_t* box) {
    if (gBox == nullptr || box == nullptr) return kFailed;
    return gBox->firstBox(gBox->context, box) ? 0 : kFailed;
}

SDK_EXPORT int32_t CurrentBox(uint32_t* box) {
    // No selection is kept, so the current box is the first one.
    return FirstBox(box);
}

SDK_EXPORT int32_t LogicalVolumeCount(uint32_t box, uint32_t* count) {
    if (gBox == nullptr || count == nullptr) return kFailed;
    return gBox->volumeCount(gBox->context, box, count) ? 0 : kFailed;
}

SDK_EXPORT int32_t DriveStatus(uint32_t box, uint32_t drive, uint16_t* buffer, uint32_t* length,
                               uint8_t* scratch) {
    // A scratch buffer, if given, must have room for 1024 bytes. It is only cleared; the status
    // itself goes into buffer.
    if (scratch != nullptr) std::memset(scratch, 0, kTextBytes);
    return answer(box, QMV_BOX_DRIVE_STATUS, drive, 0, buffer, length);
}

SDK_EXPORT int32_t DeviceCapacity(uint32_t box, uint32_t drive, uint16_t* buffer,
                                  uint32_t* length) {
    return answer(box, QMV_BOX_DRIVE_CAPACITY, drive, 0, buffer, length);
}

SDK_EXPORT int32_t Policy(uint32_t box, uint32_t volume, uint16_t* buffer, uint32_t* length) {
    return answer(box, QMV_BOX_VOLUME_POLICY, volume, 0, buffer, length);
}

SDK_EXPORT int32_t DriveSN(uint32_t box, uint32_t drive, uint16_t* buffer, uint32_t* length) {
    return answer(box, QMV_BOX_DRIVE_SERIAL, drive, 0, buffer, length);
}

SDK_EXPORT int32_t DriveExpectedSN(uint32_t box, uint32_t drive, uint16_t* buffer,
                                   uint32_t* length) {
    return answer(box, QMV_BOX_DRIVE_EXPECTED_SERIAL, drive, 0, buffer, length);
}

SDK_EXPORT int32_t VolumeCapacity(uint32_t box, uint32_t volume, uint16_t* buffer,
                                  uint32_t* length) {
    return answer(box, QMV_BOX_VOLUME_CAPACITY, volume, 0, buffer, length);
}

SDK_EXPORT int32_t BoxSerialNumber(uint32_t box, uint16_t* buffer, uint32_t* length) {
    // The serial belongs to the box as a whole, so index and extra are 0.
    return answer(box, QMV_BOX_SERIAL, 0, 0, buffer, length);
}

SDK_EXPORT int32_t DriveUsage(uint32_t box, uint32_t drive, uint32_t extra, uint16_t* buffer,
                              uint32_t* length) {
    // The one text query that hands a caller's extra value on to the link; the others pass 0.
    return answer(box, QMV_BOX_DRIVE_USAGE, drive, extra, buffer, length);
}
