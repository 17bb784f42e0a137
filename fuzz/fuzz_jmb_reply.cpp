// Fuzzes what comes back from a controller: a scrambled 512-byte reply is
// unscrambled, checked against the command sent and, when it passes, its
// data fills the port, RAID, header and hardware-monitor records. A reply
// that does not match must leave no data; nothing may touch memory outside
// the block or the records (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "jmb39x/JmbBlocks.h"
#include "jmb39x/JmbRecords.h"

using namespace qmv::jmb39x;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const JmbCommandId sent{static_cast<uint8_t>(data[0] % 5), static_cast<uint8_t>(data[1] % 7)};
    const uint32_t sequence = data[2];
    JmbBlock block{};
    std::memcpy(block.data(), data + 3, std::min<size_t>(size - 3, block.size()));
    jmbScramble(block.data(), block.data(), block.size());

    JmbReply reply;
    reply.fill(0xCD);
    uint8_t lead = 0;
    const bool ok = checkJmbReply(block, sequence, sent, reply, lead);
    if (!ok && reply != JmbReply{}) std::abort();  // a failed check gives no data
    if (lead != block[0]) std::abort();

    JmbPortRecord port;
    for (int p = 0; p < 6; ++p) fillJmbPortRecord(reply, reply, p, port);
    fillJmbPortRecord(reply, reply, -1, port);
    fillJmbPortRecord(reply, reply, 7, port);
    JmbRaidRecord raid;
    fillJmbRaidRecord(reply, raid);
    if (raid.state == 2 && (reply[90] & 0xA0) == 0xA0) std::abort();
    JmbControllerRecord header{};
    fillJmbHeader(reply, header);
    JmbHwMonitor monitor;
    fillJmbHwMonitor(reply, monitor);
    if (monitor.limitBits & ~0x0E) std::abort();
    JmbFirmwareRecord firmware{};
    fillJmbFirmwareRecord(reply, firmware);
    return 0;
}
