// The controller firmware's side of the mailbox: wake-up recognition,
// command blocks in, scrambled replies out. Written from the block formats
// with its own CRC and scrambler, independent of the host library's.
#include <array>
#include <cstring>

#include "machine/storage/JmbModelPresented.h"

namespace qmv::machine {

namespace {

constexpr uint32_t kWakeMagic = 0x197B0325;
constexpr uint32_t kCommandMagic = 0x197B0322;
constexpr uint32_t kSeed = 0x52325032;
constexpr uint32_t kPolynomial = 0x04C11DB7;
// Indexed by wake type: the value wakeType expects in the second word of the block. The order in
// which the blocks must arrive is kWakeOrder's, not this one.
constexpr uint32_t kWakeCodes[4] = {0x689705F3, 0xE00C523A, 0x3C75A80B, 0x0388E337};
constexpr int kWakeOrder[4] = {2, 3, 0, 1};
// Entry k names the register bit copied to bit k of the mask, so mask bit 0 comes from register
// bit 11. Each of the 32 register bits is used once.
constexpr int kScrambleTaps[32] = {11, 31, 13, 21, 7,  16, 0,  19, 4,  26, 6,  15, 24, 2,  14, 28,
                                   12, 5,  20, 10, 22, 1,  17, 9,  29, 3,  25, 8,  18, 23, 30, 27};
constexpr uint32_t kCrcOffset = 508;
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusRefused = 1;

// Command block fields.
constexpr uint32_t kSequenceOffset = 4;
constexpr uint32_t kClassOffset = 9;
constexpr uint32_t kCodeOffset = 10;
constexpr uint32_t kStatusOffset = 11;
constexpr uint32_t kParamOffset = 12;
constexpr uint32_t kFlagsParamOffset = 16;
// The same offset as kParamOffset: reply data lies where the command carried its parameters, so
// execute needs two separate buffers.
constexpr uint32_t kDataOffset = 12;
constexpr uint32_t kListDataOffset = 16;
constexpr uint32_t kSetIdAckOffset = 506;

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint32_t clock32(uint32_t reg) {
    for (int i = 0; i < 32; ++i) reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
    return reg;
}

// The CRC register shifted through eight bits of the polynomial division,
// for each value of its top byte: every block in and out is checked, so
// the bit rule is worked out once.
constexpr std::array<uint32_t, 256> kCrcByteSteps = [] {
    std::array<uint32_t, 256> steps{};
    for (uint32_t top = 0; top < 256; ++top) {
        uint32_t reg = top << 24;
        for (int i = 0; i < 8; ++i) reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
        steps[top] = reg;
    }
    return steps;
}();

// Over the words before the CRC field, each word's bytes high byte first.
uint32_t blockCrc(const uint8_t* block) {
    uint32_t reg = kSeed;
    for (uint32_t w = 0; w < kCrcOffset; w += 4) {
        // Words are stored low byte first, so b runs from 3 down to 0 to feed the high byte first.
        // The byte leaving the register, combined with the incoming one, picks the table entry
        // that replaces eight single-bit steps.
        for (int b = 3; b >= 0; --b) reg = (reg << 8) ^ kCrcByteSteps[(reg >> 24) ^ block[w + b]];
    }
    return reg;
}

// The scrambler's register runs from the same seed for every sector, so
// the mask of each word is the same for every block.
constexpr std::array<uint32_t, kSectorSize / 4> kScrambleMasks = [] {
    std::array<uint32_t, kSectorSize / 4> masks{};
    uint32_t state = kSeed;
    for (uint32_t& mask : masks) {
        // The mask is taken before the register is clocked, so word 0 is masked from the bare seed
        // and word 1 from the seed after 32 steps.
        for (int k = 0; k < 32; ++k) mask |= ((state >> kScrambleTaps[k]) & 1u) << k;
        state = clock32(state);
    }
    return masks;
}();

// XOR with a fixed mask undoes itself, so snoopWrite uses this one function both to read a command
// and to hide a reply.
void scramble(const uint8_t* in, uint8_t* out) {
    for (uint32_t w = 0; w < kSectorSize; w += 4)
        put32(out + w, le32(in + w) ^ kScrambleMasks[w / 4]);
}

// Gives the type 0 to 3, or -1 for a block that is not a wake-up. Wake-up blocks are tested as
// written, without unscrambling.
int wakeType(const uint8_t* block) {
    if (le32(block) != kWakeMagic || blockCrc(block) != le32(block + kCrcOffset)) return -1;
    uint32_t evenSum = 0;
    // The words at bytes 0, 8, 16 and so on must add up to 0 modulo 2^32. The type word at 4 and
    // the CRC at 508 fall outside this sum, so a sender can balance it first and compute the CRC
    // last.
    for (uint32_t w = 0; w < kSectorSize; w += 8) evenSum += le32(block + w);
    if (evenSum != 0) return -1;
    for (int type = 0; type < 4; ++type) {
        if (le32(block + 4) == kWakeCodes[type]) return type;
    }
    return -1;
}

}  // namespace

struct JmbControllerModel::Firmware {
    // Fills the reply block; false when the command gets no reply.
    static bool execute(JmbControllerModel& c, const uint8_t* command, uint8_t* reply) {
        const uint8_t cls = command[kClassOffset];
        const uint8_t code = command[kCodeOffset];
        // Cleared first because the data methods skip fields, and return early for an empty port
        // or an absent volume; those bytes must read as 0, not as leftovers from the stack.
        std::memset(reply, 0, kSectorSize);
        put32(reply, kCommandMagic);
        // The sequence word, class and code go back unchanged, so a reply can be matched to its
        // command.
        put32(reply + kSequenceOffset, le32(command + kSequenceOffset));
        reply[kClassOffset] = cls;
        reply[kCodeOffset] = code;
        uint8_t status = kStatusOk;
        const uint16_t command16 = static_cast<uint16_t>(cls << 8 | code);
        switch (command16) {
            case 0x0101:
                c.controllerInfo(reply + kDataOffset);
                break;
            case 0x0102:
                c.settings_.id =
                    static_cast<uint16_t>(command[kParamOffset] | command[kParamOffset + 1] << 8);
                reply[kSetIdAckOffset] = 1;
                break;
            case 0x0103:
                // A set bit in the ten mask bytes clears that event and a zero bit keeps it:
                // events 0x05 with mask 0x01 leave 0x04. An event the host has not named stays
                // pending.
                for (size_t i = 0; i < c.events_.size(); ++i)
                    c.events_[i] &= static_cast<uint8_t>(~command[kFlagsParamOffset + i]);
                break;
            case 0x0105:
                reply[kDataOffset] = 1;
                break;
            case 0x0201:
                c.portList(reply + kListDataOffset);
                break;
            case 0x0202:
                // portDetail indexes ports_ without a check, so the range is tested here. An empty
                // port within range is still answered with status OK and zeroed data.
                if (command[kParamOffset] < kJmbPorts)
                    c.portDetail(command[kParamOffset], reply + kDataOffset);
                else
                    status = kStatusRefused;
                break;
            case 0x0302:
                if (command[kParamOffset] < kJmbRaids)
                    c.raidDetail(command[kParamOffset], reply + kDataOffset);
                else
                    status = kStatusRefused;
                break;
            case 0x0304:
                // Without a reply, snoopWrite returns before it sets replySector, so replyFor
                // declines the next read and the command is not counted.
                return false;
            default:
                status = kStatusRefused;
        }
        reply[kStatusOffset] = status;
        return true;
    }
};

void JmbControllerModel::snoopWrite(Presented& drive, uint64_t offset, const uint8_t* data,
                                    uint32_t length) {
    advance();
    const int64_t sector = static_cast<int64_t>(offset / kSectorSize);
    // A write that covers the waiting reply's sector discards the reply, even when it is too long
    // to be a command: with a reply at sector 10, eight sectors written from sector 4 reach 11 and
    // drop it.
    if (drive.replySector >= sector && drive.replySector < sector + length / kSectorSize)
        drive.replySector = -1;
    if (length != kSectorSize) return;

    const int type = wakeType(data);
    if (type >= 0) {
        const bool next = drive.wakeProgress > 0 && drive.wakeSector == sector &&
                          kWakeOrder[drive.wakeProgress] == type;
        if (next) {
            ++drive.wakeProgress;
        } else {
            // A type 2 block out of turn counts as a new start, so 2, 2, 3, 0, 1 still opens the
            // mailbox. Other stray types reset to 0. Writes that are not wake-up blocks leave the
            // progress alone.
            drive.wakeProgress = type == kWakeOrder[0] ? 1 : 0;
            drive.wakeSector = sector;
        }
        if (drive.wakeProgress == 4) {
            // A drive has one mailbox, so a sequence completed on another sector moves it there.
            // Resetting the progress also keeps the index into kWakeOrder below 4.
            drive.mailboxSector = sector;
            drive.wakeProgress = 0;
        }
        return;
    }
    if (sector != drive.mailboxSector) return;
    uint8_t plain[kSectorSize];
    scramble(data, plain);
    // A block failing either test is taken as ordinary data and gets no reply, unlike a valid
    // block with an unknown command, which is answered as refused.
    if (le32(plain) != kCommandMagic || blockCrc(plain) != le32(plain + kCrcOffset)) return;
    uint8_t reply[kSectorSize];
    if (!Firmware::execute(*this, plain, reply)) return;
    scramble(reply, drive.reply.data());
    drive.replySector = sector;
    ++commandsAnswered_;
}

bool JmbControllerModel::replyFor(Presented& drive, uint64_t offset, uint8_t* buffer,
                                  uint32_t length) {
    advance();
    // The reply is not used up by reading: repeated reads get it again until the sector is
    // overwritten or the wake-ups are forgotten.
    if (drive.replySector < 0 || length != kSectorSize ||
        static_cast<int64_t>(offset / kSectorSize) != drive.replySector)
        return false;
    std::memcpy(buffer, drive.reply.data(), kSectorSize);
    return true;
}

void JmbControllerModel::forgetWakeUps() {
    // The progress is cleared too, or a half-finished sequence could carry on across the restart.
    // wakeSector may keep its value, since it is ignored while the progress is 0.
    for (auto& drive : presented_) {
        drive->mailboxSector = -1;
        drive->wakeProgress = 0;
        drive->replySector = -1;
    }
}

}  // namespace qmv::machine
