// The three block formats of the mailbox: wake-up, command and reply.
#pragma once

#include <array>
#include <cstdint>

#include "jmb39x/JmbCodec.h"

namespace qmv::jmb39x {

using JmbBlock = std::array<uint8_t, kJmbBlockSize>;
// Reply data as the caller receives it: always room for 500 bytes.
inline constexpr uint32_t kJmbReplySize = 500;
using JmbReply = std::array<uint8_t, kJmbReplySize>;

inline constexpr uint32_t kJmbWakeMagic = 0x197B0325;
inline constexpr uint32_t kJmbCommandMagic = 0x197B0322;
// Wake-up codes by type, and the order in which the types are sent.
inline constexpr uint32_t kJmbWakeCodes[4] = {0x689705F3, 0xE00C523A, 0x3C75A80B, 0x0388E337};
inline constexpr int kJmbWakeOrder[4] = {2, 3, 0, 1};

// Command classes and codes.
struct JmbCommandId {
    uint8_t cls;
    uint8_t code;
};
namespace jmb_command {
inline constexpr JmbCommandId ControllerInfo{1, 1};
inline constexpr JmbCommandId SetControllerId{1, 2};
inline constexpr JmbCommandId ClearEvents{1, 3};
inline constexpr JmbCommandId OneByteQuery{1, 5};
inline constexpr JmbCommandId PortList{2, 1};
inline constexpr JmbCommandId PortDetail{2, 2};
inline constexpr JmbCommandId RaidDetail{3, 2};
inline constexpr JmbCommandId NoReply{3, 4};
}  // namespace jmb_command

// Block offsets.
namespace jmb_block {
inline constexpr uint32_t Sequence = 4;
inline constexpr uint32_t Class = 9;
inline constexpr uint32_t Code = 10;
inline constexpr uint32_t Status = 11;
inline constexpr uint32_t Params = 12;
inline constexpr uint32_t LaterParams = 16;
inline constexpr uint32_t Tail = 506;  // 10, or 0 for controller info; the ID in its reply
inline constexpr uint32_t Crc = 508;
inline constexpr uint32_t CrcWords = 127;
inline constexpr uint32_t WakeCode = 4;
inline constexpr uint32_t WakePattern = 16;
inline constexpr uint32_t WakeChecksum = 504;
}  // namespace jmb_block

void buildJmbWake(int type, JmbBlock& block);
// Places the command (class, code, parameters) into a plain block; false
// when the command is shorter than class and code.
bool buildJmbCommand(const uint8_t* command, uint32_t length, uint32_t sequence, bool flag34,
                     JmbBlock& block);
// Checks an unscrambled reply against what was sent and copies its data;
// the reply is cleared first and the lead byte kept whatever the outcome.
bool checkJmbReply(const JmbBlock& block, uint32_t sequence, JmbCommandId sent, JmbReply& reply,
                   uint8_t& leadByte);
// Commands whose reply data starts at offset 16.
bool jmbReplyDataAt16(JmbCommandId id);

}  // namespace qmv::jmb39x
