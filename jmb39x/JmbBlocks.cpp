/*
 * Builds the plain wake-up and command blocks and checks the replies to them. Both builders clear
 * the block, fill in its fields and write the CRC last, because it covers the 508 bytes before it.
 * A reply is accepted only for the sequence number and command id that were sent, so the caller
 * keeps both from building to checking.
 */
#include "jmb39x/JmbBlocks.h"

#include <algorithm>
#include <cstring>

#include "jmb39x/JmbFlavour.h"

namespace qmv::jmb39x {

namespace {

bool is(JmbCommandId id, JmbCommandId other) {
    return id.cls == other.cls && id.code == other.code;
}

// Copies parameters to an offset, never past the parameter area.
void place(JmbBlock& block, uint32_t offset, const uint8_t* params, uint32_t count) {
    // The offset must not exceed 506, or the unsigned subtraction wraps. From offset 16 there is
    // room for 490 bytes; longer parameters are cut without an error.
    const uint32_t room = jmb_block::Tail - offset;
    std::memcpy(block.data() + offset, params, std::min(count, room));
}

}  // namespace

void buildJmbWake(int type, JmbBlock& block) {
    block.fill(0);
    put32(block.data(), kJmbWakeMagic);
    put32(block.data() + jmb_block::WakeCode, kJmbWakeCodes[type & 3]);
    // Each byte holds the low eight bits of its own offset, so byte 300 holds 44.
    for (uint32_t i = jmb_block::WakePattern; i < jmb_block::WakeChecksum; ++i)
        block[i] = static_cast<uint8_t>(i);
    // The checksum field is still zero while the sum is taken. It lies inside the CRC's range, so
    // it must be written first.
    put32(block.data() + jmb_block::WakeChecksum,
          0u - jmbChecksum(block.data(), kJmbBlockSize, false));
    put32(block.data() + jmb_block::Crc, jmbCrc(block.data(), jmb_block::CrcWords));
}

bool jmbReplyDataAt16(JmbCommandId id) {
    if (is(id, {2, 1}) || is(id, {4, 1}) || is(id, {2, 3})) return true;
    return kFlavour.moreReplyDataAt16 && (is(id, {2, 6}) || is(id, {4, 4}));
}

bool buildJmbCommand(const uint8_t* command, uint32_t length, uint32_t sequence, bool flag34,
                     JmbBlock& block) {
    if (command == nullptr || length < 2) return false;
    const JmbCommandId id{command[0], command[1]};
    const uint8_t* params = command + 2;
    const uint32_t count = length - 2;
    block.fill(0);
    put32(block.data(), kJmbCommandMagic);
    put32(block.data() + jmb_block::Sequence, sequence);
    block[jmb_block::Class] = id.cls;
    block[jmb_block::Code] = id.code;
    // checkJmbReply accepts only status 0, so a command block read back unanswered is rejected.
    block[jmb_block::Status] = 0xFF;

    const uint32_t head = std::min<uint32_t>(count, 4);
    if (is(id, {2, 3}) || (kFlavour.splitClass4Code4 && is(id, {4, 4}))) {
        place(block, jmb_block::Params, params, head);
        place(block, jmb_block::LaterParams, params + head, count - head);
    } else if (is(id, {1, 2}) || is(id, {3, 6})) {
        place(block, jmb_block::Params, params, count);
    } else if (is(id, {2, 4})) {
        // Bytes 14 and 15 stay zero: five parameters land at 12, 13, 16, 17 and 18.
        const uint32_t two = std::min<uint32_t>(count, 2);
        place(block, jmb_block::Params, params, two);
        place(block, jmb_block::LaterParams, params + two, count - two);
    } else if (is(id, {1, 4})) {
        place(block, jmb_block::Params, params, head);
    } else if (is(id, {4, 1})) {
        place(block, jmb_block::LaterParams, params, count);
        // Byte 18 is the third parameter, or zero when fewer were given.
        if (block[18] == 0xC7) block[jmb_block::Params] = 1;
    } else if (is(id, {1, 6})) {
        block[jmb_block::Params] = 1;
    } else if (is(id, jmb_command::PortDetail) || is(id, jmb_command::RaidDetail)) {
        place(block, jmb_block::LaterParams, params, count);
        // The first parameter appears twice, at 12 and at 16.
        if (count > 0) block[jmb_block::Params] = params[0];
    } else if (is(id, jmb_command::NoReply)) {
        block[jmb_block::Params] = flag34 ? 1 : 0;
    } else {
        place(block, jmb_block::LaterParams, params, count);
    }
    put16(block.data() + jmb_block::Tail, is(id, jmb_command::ControllerInfo) ? 0 : 10);
    put32(block.data() + jmb_block::Crc, jmbCrc(block.data(), jmb_block::CrcWords));
    return true;
}

bool checkJmbReply(const JmbBlock& block, uint32_t sequence, JmbCommandId sent, JmbReply& reply,
                   uint8_t& leadByte) {
    reply.fill(0);
    leadByte = block[0];
    if (le32(block.data() + jmb_block::Sequence) != sequence ||
        block[jmb_block::Class] != sent.cls || block[jmb_block::Code] != sent.code ||
        block[jmb_block::Status] != 0)
        return false;
    if (is(sent, jmb_command::SetControllerId) && le16(block.data() + jmb_block::Tail) == 0)
        return false;
    // From offset 16 only 496 bytes remain, so the reply's last four stay zero; from offset 12 all
    // 500 are filled.
    if (jmbReplyDataAt16(sent))
        std::memcpy(reply.data(), block.data() + jmb_block::LaterParams,
                    kJmbBlockSize - jmb_block::LaterParams);
    else
        std::memcpy(reply.data(), block.data() + jmb_block::Params, kJmbReplySize);
    return true;
}

}  // namespace qmv::jmb39x
