/*
 * Puts the events of a RAID controller into words. describeJmbEvent chooses tag and text by event
 * code and takes a volume's name from the record that knows it: the one before for degraded and
 * deleted volumes, the one now for volumes rebuilt, rebuilding, created or joined. The helpers
 * check the indexes that events and records carry before using them, and fall back to a plain text
 * or the event's own port. Nothing is kept between calls.
 */
#include "monitor/raid/JmbEventTexts.h"

#include <cstdio>

namespace qmv::monitor {

namespace {

using namespace jmb39x;
namespace event = jmb_event;

// Bounds rebuildingMember before it is used as an index into a volume's members.
constexpr uint8_t kMemberSlots = 5;

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[256];
    // snprintf ends the text within the buffer, so a longer one is cut to 255 characters.
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

std::string withName(std::string text, const char* field, std::size_t size) {
    const std::string name = jmbReadableText(field, size);
    // A field without a readable name adds no empty brackets: "RAID 1" stays "RAID 1".
    return name.empty() ? text : text + " (" + name + ")";
}

// The volumes of a port's disk that an event's RAID value marks: bit 0 the
// disk's first segment, bit 1 its second (a segment number 1 or 2 reads
// the same way as an owner mask). A segment that belongs to no volume of
// the record is named as recorded on the disk.
std::string volumesOf(const JmbControllerRecord& record, int port, uint8_t segments) {
    if (port < 0 || port >= kJmbPorts) return "RAID";
    const JmbPortRecord& disk = record.ports[port];
    // Without either of the low bits, as in 4, the first segment is taken, so the text is never
    // empty.
    if ((segments & 3u) == 0) segments = 1;
    std::string text;
    for (int g = 0; g < 2; ++g) {
        // A value of 3 names both segments, joined as "RAID 0 and RAID 1" when the volumes have no
        // readable names.
        if ((segments & (1u << g)) == 0) continue;
        const JmbMembership& m = g == 0 ? disk.first : disk.second;
        const bool member = m.kind != 0 && m.kind != kJmbRecordedOnly && m.raid < kJmbRaids &&
                            record.raids[m.raid].present != 0;
        const std::string one = member ? jmbVolumeText(record, m.raid)
                                       : withName("RAID", g == 0 ? disk.raidName1 : disk.raidName2,
                                                  sizeof disk.raidName1);
        text += (text.empty() ? "" : " and ") + one;
    }
    return text;
}

}  // namespace

int jmbRebuiltPort(const JmbEvent& e, const JmbControllerRecord& before) {
    if (e.raid >= kJmbRaids) return e.port;
    const JmbRaidRecord& r = before.raids[e.raid];
    // The member index is checked before the member's port is read. With rebuildingMember 1 and
    // port 3 in that member, the result is 3, whatever port the event carries.
    if (r.rebuildingMember >= kMemberSlots || r.members[r.rebuildingMember].port >= kJmbPorts)
        return e.port;
    return r.members[r.rebuildingMember].port;
}

std::string jmbVolumeText(const JmbControllerRecord& record, int index) {
    if (index < 0 || index >= kJmbRaids) return format("RAID %d", index);
    const JmbRaidRecord& r = record.raids[index];
    return withName(format("RAID %d", index), r.name, sizeof r.name);
}

JmbEventText describeJmbEvent(const JmbEvent& e, const JmbControllerRecord& before,
                              const JmbControllerRecord& now) {
    const int port = e.port;
    switch (e.code) {
        case event::DiskNormal:
            return {"RAIDSTATE_NORMAL_PLUGIN ", format("Disk %d is Normal", port)};
        case event::RebuildDone:
            return {"RAIDSTATE_NORMAL_FROM_REBUILDING",
                    jmbVolumeText(now, e.raid) +
                        format(" Disk %d rebuilding done", jmbRebuiltPort(e, before))};
        case event::Degraded9:
        case event::Degraded10:
            return {"RAIDSTATE_DEGRADE_UNPLUGGED",
                    jmbVolumeText(before, e.raid) + format(" Disk %d is degrade", port)};
        case event::Rebuilding:
            return {"RAIDSTATE_REBUILDING_PLUGIN",
                    jmbVolumeText(now, e.raid) + format(" Disk %d is rebuilding now", port)};
        case event::Plugged:
            return {"DISKSTATE_PLUGIN", format("Disk %d is plug in", port)};
        case event::Unplugged:
            return {"DISKSTATE_UNPLUGGED", format("Disk %d is unplugged", port)};
        case event::DiskError:
            return {"DISKSTATE_ERROR", format("Disk %d is error", port)};
        case event::Owner:
            // In this case and the two below, the event's raid value marks disk segments; the
            // cases above use it as a volume index.
            return {"DISKSTATE_RAIDOWNERCHANGE", volumesOf(now, port, e.raid) + " is created"};
        case event::Other19:
            return {"DISKSTATE_NONRAIDTORAID",
                    format("Disk %d joins ", port) + volumesOf(now, port, e.raid)};
        case event::Deleted:
            return {"DISKSTATE_RAIDTONONRAID", volumesOf(before, port, e.raid) + " is deleted"};
        default:
            // The tag stays null here, and JmbRaidStep::report passes the tag straight to the
            // debugger, so a code that handleEvent reports needs its own case above.
            return {};
    }
}

}  // namespace qmv::monitor
