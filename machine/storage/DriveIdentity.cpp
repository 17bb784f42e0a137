/*
 * Builds the byte replies by which a drive describes itself. The SMART answer wraps the 512
 * identify bytes in a 16-byte header; the property answer is a 36-byte descriptor followed by the
 * texts it points to. Both check the buffers before the request's content and set the returned
 * count only on success.
 */
#include "machine/storage/DriveIdentity.h"

#include <algorithm>
#include <cstring>

#include "platform/devices/Device.h"

namespace qmv::machine {

namespace {

namespace err = platform::device_error;

// SMART request block (command parameters in, status and data out).
constexpr uint32_t kSmartInMinimum = 32;  // without the one-byte data tail
// A four-byte buffer size and six drive registers come before the command register.
constexpr uint32_t kSmartCommandOffset = 10;
constexpr uint8_t kAtaIdentifyDevice = 0xEC;
// Four bytes of data size and twelve of driver status.
constexpr uint32_t kSmartOutHeader = 16;
constexpr uint32_t kIdentifySize = 512;

// Identify data: word positions and lengths of the texts.
struct IdentifyText {
    int firstWord;
    int words;
};
constexpr IdentifyText kSerialWords{10, 10};
constexpr IdentifyText kFirmwareWords{23, 4};
constexpr IdentifyText kModelWords{27, 20};
constexpr int kCapacity28Word = 60;
constexpr int kCapacity48Word = 100;

// Storage property query: device property, standard query.
constexpr uint32_t kQueryMinimum = 8;
constexpr uint32_t kStorageDeviceProperty = 0;
constexpr uint32_t kPropertyStandardQuery = 0;
// The fixed fields of the Windows device descriptor, up to where its raw property bytes begin.
constexpr uint32_t kDescriptorHeader = 36;
constexpr uint32_t kBusTypeAta = 3;

// A text longer than its field is cut and a shorter one is padded with blanks: the serial gets 20
// characters, the firmware 8 and the model 40.
void putText(uint8_t* data, IdentifyText where, const std::string& text) {
    for (int i = 0; i < where.words * 2; ++i) {
        const char c = static_cast<size_t>(i) < text.size() ? text[i] : ' ';
        // i ^ 1 swaps neighbours: serial "AB" puts A at byte 21 and B at byte 20.
        data[where.firstWord * 2 + (i ^ 1)] = static_cast<uint8_t>(c);  // ATA byte order
    }
}

void putWord(uint8_t* data, int word, uint16_t value) {
    data[word * 2] = static_cast<uint8_t>(value);
    data[word * 2 + 1] = static_cast<uint8_t>(value >> 8);
}

// Byte by byte, so the reply is little-endian on each host and needs no alignment.
void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get32(const uint8_t* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

void buildIdentifyData(const DriveIdentity& identity, uint8_t (&data)[512]) {
    std::memset(data, 0, sizeof data);
    putWord(data, 0, 0x0040);  // fixed ATA device
    putText(data, kSerialWords, identity.serial);
    putText(data, kFirmwareWords, identity.firmware);
    putText(data, kModelWords, identity.model);
    // The 28-bit field stops at 0x0FFFFFFF sectors; a larger disk shows its full size only in
    // words 100 to 103.
    const uint64_t sectors28 = std::min<uint64_t>(identity.sectors, 0x0FFFFFFF);
    putWord(data, kCapacity28Word, static_cast<uint16_t>(sectors28));
    putWord(data, kCapacity28Word + 1, static_cast<uint16_t>(sectors28 >> 16));
    // Lowest word first: 0x12345678 sectors put 0x5678 in word 100 and 0x1234 in word 101.
    for (int i = 0; i < 4; ++i)
        putWord(data, kCapacity48Word + i, static_cast<uint16_t>(identity.sectors >> (16 * i)));
}

bool answerSmartIdentify(const DriveIdentity& identity, const void* in, uint32_t inLength,
                         void* out, uint32_t outLength, uint32_t& returned, uint32_t& error) {
    returned = 0;
    // Tested before the buffers, so a drive without SMART gives the same error for a malformed
    // request.
    if (!identity.smart) {
        error = err::InvalidFunction;
        return false;
    }
    const auto* request = static_cast<const uint8_t*>(in);
    if (request == nullptr || inLength < kSmartInMinimum || out == nullptr ||
        outLength < kSmartOutHeader + kIdentifySize) {
        error = err::InvalidParameter;
        return false;
    }
    if (request[kSmartCommandOffset] != kAtaIdentifyDevice) {
        error = err::InvalidFunction;
        return false;
    }
    auto* reply = static_cast<uint8_t*>(out);
    // The request has been read by now, so both pointers may name the same buffer. The status
    // bytes stay zero.
    std::memset(reply, 0, kSmartOutHeader);
    put32(reply, kIdentifySize);
    uint8_t data[512];
    buildIdentifyData(identity, data);
    std::memcpy(reply + kSmartOutHeader, data, kIdentifySize);
    returned = kSmartOutHeader + kIdentifySize;
    return true;
}

bool answerStorageQuery(const DriveIdentity& identity, const void* in, uint32_t inLength, void* out,
                        uint32_t outLength, uint32_t& returned, uint32_t& error) {
    returned = 0;
    const auto* query = static_cast<const uint8_t*>(in);
    // Eight output bytes are enough for the version and total size, so a caller can ask for the
    // size first and then come back with a larger buffer.
    if (query == nullptr || inLength < kQueryMinimum || out == nullptr || outLength < 8) {
        error = err::InvalidParameter;
        return false;
    }
    if (get32(query) != kStorageDeviceProperty || get32(query + 4) != kPropertyStandardQuery) {
        error = err::InvalidFunction;
        return false;
    }
    // Header, then the texts, each NUL-terminated: vendor, product, revision, serial.
    std::string tail;
    uint32_t offsets[4] = {};
    const std::string texts[4] = {"", identity.model, identity.firmware, identity.serial};
    for (int i = 0; i < 4; ++i) {
        // Offsets count from the start of the descriptor, and each text takes one byte more than
        // its length: a four-character model puts the revision five bytes after the product.
        offsets[i] = kDescriptorHeader + static_cast<uint32_t>(tail.size());
        tail += texts[i];
        tail += '\0';
    }
    uint8_t full[kDescriptorHeader] = {};
    const uint32_t size = kDescriptorHeader + static_cast<uint32_t>(tail.size());
    put32(full, 1);  // version
    // The full size, even when the reply is cut short below.
    put32(full + 4, size);
    put32(full + 12, offsets[0]);
    put32(full + 16, offsets[1]);
    put32(full + 20, offsets[2]);
    put32(full + 24, offsets[3]);
    put32(full + 28, kBusTypeAta);
    auto* reply = static_cast<uint8_t*>(out);
    const uint32_t headPart = std::min(outLength, kDescriptorHeader);
    std::memcpy(reply, full, headPart);
    // With outLength 40 the reply is the 36 header bytes and 4 text bytes; at 36 or less nothing
    // is left for the texts.
    const uint32_t tailPart = std::min<uint32_t>(outLength - headPart, tail.size());
    std::memcpy(reply + headPart, tail.data(), tailPart);
    returned = headPart + tailPart;
    return true;
}

}  // namespace qmv::machine
