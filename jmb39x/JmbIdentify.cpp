// A drive's identity for the drive-change check: model and serial from the
// SMART identify request, or from the storage property query.
#include <algorithm>
#include <cstring>

#include "jmb39x/JmbControllers.h"

namespace qmv::jmb39x {

namespace {

// SMART request block.
constexpr uint32_t kBufferSizeField = 0;
constexpr uint32_t kSectorCount = 5;
constexpr uint32_t kDriveHead = 9;
constexpr uint32_t kCommand = 10;
constexpr uint8_t kMasterDrive = 0xA0;
constexpr uint8_t kIdentifyDevice = 0xEC;
// The identify data starts behind this header; 16 plus a 512-byte sector is the 528 of RaidInfo's
// smartOutSize.
constexpr uint32_t kReplyHeader = 16;
// Identify data.
constexpr uint32_t kSerial = 20;
constexpr uint32_t kSerialLength = 20;
constexpr uint32_t kModel = 54;
constexpr uint32_t kModelLength = 40;
// Storage property query: device descriptor.
constexpr uint32_t kQuerySize = 12;
constexpr uint32_t kDescriptorSize = 1000;
constexpr uint32_t kProductOffsetField = 16;
constexpr uint32_t kSerialOffsetField = 24;

// A NUL-terminated text of the descriptor, kept inside what was returned.
void descriptorText(const uint8_t* d, uint32_t returned, uint32_t field, char* out, uint32_t size) {
    // The four-byte offset field must itself lie inside the returned bytes before it is read.
    if (field + 4 > returned) return;
    const uint32_t at = le32(d + field);
    // An offset of 0 means the device supplies no such text; out then keeps the zeros the caller
    // put there.
    if (at == 0 || at >= returned) return;
    // No NUL is written here: termination relies on the zeroed buffer and on the caller passing a
    // size that leaves room.
    for (uint32_t i = 0; i < size && at + i < returned && d[at + i] != 0; ++i)
        out[i] = static_cast<char>(d[at + i]);
}

}  // namespace

// Tries the SMART identify first and the property query only if that request fails. True means
// that a request succeeded, not that the texts are filled.
bool JmbControllers::identifyJmbDrive(platform::DeviceHandle* handle, char* identity) {
    char* model = identity;
    // The serial has a fixed place behind the full model field, at 40 or 41 depending on the
    // build, however short the model is.
    char* serial = identity + kFlavour.modelSize;
    std::memset(identity, 0, kFlavour.modelSize + kFlavour.serialSize);
    if (handle == nullptr) return false;
    // Holds back one byte per text in RaidInfo's build, so the zero from the memset ends it.
    const uint32_t textRoom = kFlavour.terminatedTexts ? 1 : 0;

    uint8_t in[kFlavour.smartInSize] = {};
    put32(in + kBufferSizeField, kJmbBlockSize);
    in[kSectorCount] = 1;
    in[kDriveHead] = kMasterDrive;
    in[kCommand] = kIdentifyDevice;
    uint8_t out[kFlavour.smartOutSize] = {};
    uint32_t returned = 0;
    if (handle->control(platform::ioctl::SmartRcvDriveData, in, sizeof in, out, sizeof out,
                        returned)) {
        const uint8_t* data = out + kReplyHeader;
        uint32_t n = 0;
        for (uint32_t at = kModel;
             at < kModel + kModelLength && n + 2 <= kFlavour.modelSize - textRoom; at += 2) {
            // ATA text is padded with spaces, so the first blank pair ends the model. The two
            // bytes of each pair are swapped into reading order.
            if (data[at] == ' ' && data[at + 1] == ' ') break;
            model[n++] = static_cast<char>(data[at + 1]);
            model[n++] = static_cast<char>(data[at]);
        }
        // Unlike the model, the serial keeps its received byte order. Both builds copy 20 bytes:
        // min(20, 20 - 0) and min(20, 21 - 1).
        std::memcpy(serial, data + kSerial,
                    std::min(kSerialLength, kFlavour.serialSize - textRoom));
        return true;
    }
    uint8_t query[kQuerySize] = {};  // device property, standard query
    uint8_t descriptor[kDescriptorSize] = {};
    if (!handle->control(platform::ioctl::StorageQueryProperty, query, sizeof query, descriptor,
                         sizeof descriptor, returned))
        return false;
    // Capped so that descriptorText cannot read past the buffer, whatever length was reported.
    returned = std::min<uint32_t>(returned, sizeof descriptor);
    descriptorText(descriptor, returned, kProductOffsetField, model, kFlavour.modelSize - textRoom);
    descriptorText(descriptor, returned, kSerialOffsetField, serial,
                   kFlavour.serialSize - textRoom);
    return true;
}

}  // namespace qmv::jmb39x
