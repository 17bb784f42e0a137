// Fixed records of a controller's status, filled from command replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "jmb39x/JmbBlocks.h"
#include "jmb39x/JmbFlavour.h"

namespace qmv::jmb39x {

inline constexpr int kJmbDrives = 16;
inline constexpr int kJmbMaxControllers = 4;
inline constexpr int kJmbPorts = 5;
inline constexpr int kJmbRaids = 5;
inline constexpr uint32_t kJmbPathSize = 128;
inline constexpr uint32_t kJmbRaidNameSize = 40;
inline constexpr uint32_t kJmbRaidSerialSize = 20;
inline constexpr uint8_t kJmbNoRebuild = 15;
inline constexpr uint8_t kJmbNoRaidIndex = 5;
inline constexpr uint8_t kJmbRecordedOnly = 3;

// A port record's diskState.
namespace jmb_disk {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Single = 1;
inline constexpr uint8_t Member = 2;  // a RAID member
}  // namespace jmb_disk

// A RAID record's state.
namespace jmb_raid_state {
inline constexpr uint8_t Broken = 0;
inline constexpr uint8_t Degraded = 1;
inline constexpr uint8_t Rebuilding = 2;
inline constexpr uint8_t Normal = 3;
inline constexpr uint8_t DegradedToo = 4;  // shown as degraded as well
inline constexpr uint8_t Special = 5;
}  // namespace jmb_raid_state

struct JmbDriveIdentity {
    char path[kJmbPathSize];
    char identity[kFlavour.modelSize + kFlavour.serialSize];  // model, then serial
    uint8_t present;
};

struct JmbControllerEntry {
    uint32_t mailboxLba;
    uint32_t index;
    char path[kJmbPathSize];
    uint16_t id;
};

struct JmbMembership {
    uint8_t kind;
    uint8_t raid;
    uint8_t slot;
};

struct JmbPortRecord {
    char model[kFlavour.modelSize];
    char serial[kFlavour.serialSize];
    uint8_t detail[8];
    uint8_t flag;
    uint8_t byte73;
    uint32_t capacity;
    uint16_t word78;
    uint8_t diskState;  // 0 none, 1 single disk, 2 RAID member
    uint8_t byte74;
    JmbMembership first;
    JmbMembership second;
    // RAIDs as recorded on the disk: owner matching.
    char raidName1[kFlavour.modelSize];
    char raidSerial1[kFlavour.serialSize];
    char raidName2[kFlavour.modelSize];
    char raidSerial2[kFlavour.serialSize];
    uint32_t values[4];
    uint8_t flag198;
    uint8_t flag326;
    uint16_t errorFlags;
};

struct JmbMemberRecord {
    uint8_t byte0;
    uint8_t byte4;
    uint8_t segment;  // 0 first, 1 second segment of its disk
    uint8_t port;
    uint32_t word8;
    uint32_t word12;
};

struct JmbRaidRecord {
    char name[kJmbRaidNameSize];
    char serial[kJmbRaidSerialSize];
    uint8_t flag;
    uint8_t byte1;
    uint32_t capacity;
    uint8_t present;
    uint8_t state;  // 2 rebuilding, 3 normal
    uint8_t level;
    uint8_t kept[8];
    uint8_t byte92;
    uint8_t rebuildingMember;
    uint32_t progress;
    uint8_t memberCount;
    JmbMemberRecord members[5];
};

struct JmbControllerRecord {
    uint16_t id;
    uint8_t marker;
    uint8_t inverted[8];
    char path[kJmbPathSize];
    uint32_t value160;
    JmbPortRecord ports[kJmbPorts];
    JmbRaidRecord raids[kJmbRaids];
};

struct JmbHwMonitor {
    uint8_t present;
    uint8_t capabilities;
    uint8_t passedOn;
    uint8_t limitBits;  // 2, 4, 8: voltage 1, 2, 3 outside its limits
    uint8_t fixed14;
    uint32_t voltage[3];
    uint32_t fanRpm;
};

// RaidInfo's view of the controller-information reply.
struct JmbFirmwareRecord {
    uint16_t version;
    uint16_t date;  // four BCD digits
    char text1[32];
    char text2[32];
    uint8_t queryByte;
};

// Fillers; every source offset stays inside the 500-byte reply.
void fillJmbPortRecord(const JmbReply& portList, const JmbReply& portDetail, int port,
                       JmbPortRecord& record);
void fillJmbRaidRecord(const JmbReply& raidDetail, JmbRaidRecord& record);
void fillJmbHeader(const JmbReply& info, JmbControllerRecord& record);
void fillJmbHwMonitor(const JmbReply& info, JmbHwMonitor& monitor);
void fillJmbFirmwareRecord(const JmbReply& info, JmbFirmwareRecord& record);

// A text field as a person reads it: the controller sends texts in the
// drives' byte order (the two bytes of each pair swapped, blank-padded), so
// the pairs are turned round, the text ends at the first NUL and trailing
// blanks go.
std::string jmbReadableText(const char* field, std::size_t size);

// The event bytes of the controller-information reply.
inline constexpr uint32_t kJmbEventBytes = 484;
inline constexpr uint32_t kJmbControllerIdOffset = 494;

}  // namespace qmv::jmb39x
