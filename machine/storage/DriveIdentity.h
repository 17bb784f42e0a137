// What a drive tells about itself: the ATA identify data behind the SMART
// identify request and the descriptor of the storage property query.
#pragma once

#include <cstdint>
#include <string>

namespace qmv::machine {

struct DriveIdentity {
    std::string model;
    std::string serial;
    std::string firmware = "1.0";
    uint64_t sectors = 0;
    // A drive may refuse the SMART request and answer only the property query.
    bool smart = true;
};

// The 512 identify bytes: texts in ATA order (the two bytes of each word
// swapped), blank-padded, capacity in words 60-61 and 100-103.
void buildIdentifyData(const DriveIdentity& identity, uint8_t (&data)[512]);

// Answers the two device control requests; false with a system error code.
bool answerSmartIdentify(const DriveIdentity& identity, const void* in, uint32_t inLength,
                         void* out, uint32_t outLength, uint32_t& returned, uint32_t& error);
bool answerStorageQuery(const DriveIdentity& identity, const void* in, uint32_t inLength, void* out,
                        uint32_t outLength, uint32_t& returned, uint32_t& error);

}  // namespace qmv::machine
