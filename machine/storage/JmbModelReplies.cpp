// Reply data of the firmware's commands, laid out at the offsets the host
// reads. Texts travel in ATA string order (the two bytes of each pair
// swapped), as the disks report them.
#include <cstring>

#include "machine/storage/JmbModel.h"

namespace qmv::machine {

namespace {

// Controller information.
namespace info {
// Offsets in these tables count from the start of the reply data, not of the sector: execute
// passes byte 12 of the block, or byte 16 for the port list.
constexpr int Version = 2;
constexpr int Text1 = 12;
constexpr int Text2 = 44;
constexpr int HwPresent = 84;
constexpr int Capabilities = 85;
constexpr int Multiplier = 86;
constexpr int PassedOn = 94;
constexpr int Voltages = 104;  // low, high, value, scale per voltage
constexpr int FanDivider = 117;
constexpr int FanCount = 118;
constexpr int Kept8 = 148;
constexpr int Date = 156;
constexpr int Kept32 = 160;
// The ten event bytes run up to Id at 494. With the data starting at byte 12, Id takes bytes 506
// and 507 of the block, the last two before offset 508.
constexpr int Events = 484;
constexpr int Id = 494;
constexpr uint8_t AllVoltagesWatched = 0x70;
}  // namespace info

// One port's entry in the port list.
namespace entry {
// Five entries of 80 bytes take 400, so the list that starts at byte 16 of the block ends at byte
// 415.
constexpr int Size = 80;
constexpr int Model = 0;
constexpr int Serial = 40;
constexpr int Capacity = 60;
constexpr int First = 65;  // kind, RAID index, slot
constexpr int Second = 69;
constexpr int DiskState = 72;
constexpr int Speed = 73;
constexpr int ErrorsLow = 75;
constexpr int Present = 76;
constexpr int ErrorsHigh = 77;
}  // namespace entry

// Port detail.
namespace detail {
constexpr int Kept8 = 68;
constexpr int Name1 = 132;
constexpr int Serial1 = 172;
constexpr int Valid1 = 198;
// Not written by portDetail: the zeroed reply already gives 0 as the start of the first segment.
constexpr int Start1 = 204;
constexpr int Size1 = 208;
constexpr int Name2 = 260;
constexpr int Serial2 = 300;
constexpr int Valid2 = 326;
constexpr int Start2 = 332;
constexpr int Size2 = 336;
}  // namespace detail

// RAID detail.
namespace raid {
constexpr int Name = 4;
constexpr int Serial = 44;
constexpr int Capacity = 64;
constexpr int Present = 68;
constexpr int State = 70;
constexpr int Level = 84;
constexpr int MemberCount = 85;
constexpr int Flags = 90;
constexpr int Rebuilding = 93;
constexpr int Progress = 96;
constexpr int Members = 164;
constexpr int MemberSize = 32;
constexpr int MemberUsed = 0;
constexpr int MemberSegment = 6;
constexpr int MemberPort = 7;
constexpr int MemberStart = 8;
constexpr int MemberLength = 12;
}  // namespace raid

// Capacities are reported in units of 65536 sectors, rounded down: 1953525168 sectors give 29808
// units. Being 64 bits wide, it makes the division happen before the result is narrowed to 32
// bits.
constexpr uint64_t kSectorsPerUnit = 65536;

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The size must be even, because i ^ 1 would otherwise reach one byte past the field. "ABC" in a
// field of four is stored as B, A, space, C. Longer text is cut off, and no terminator is written.
void putAta(uint8_t* p, size_t size, const std::string& text) {
    for (size_t i = 0; i < size; ++i)
        p[i ^ 1] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

}  // namespace

void JmbControllerModel::controllerInfo(uint8_t* data) const {
    put16(data + info::Version, settings_.firmwareVersion);
    putAta(data + info::Text1, 32, "JMB39X RAID FIRMWARE");
    putAta(data + info::Text2, 32, "QMV SIMULATED CONTROLLER");
    const JmbHwBytes& hw = settings_.hw;
    data[info::HwPresent] = hw.present ? 1 : 0;
    data[info::Capabilities] = info::AllVoltagesWatched;
    put16(data + info::Multiplier, hw.multiplier);
    data[info::PassedOn] = 0x14;
    // Copies low, high, value and scale in the order JmbHwBytes holds them. A value set by
    // voltageAlarm for voltage 1 therefore shows up at 104 + 4 + 2 = 110.
    for (int v = 0; v < 3; ++v)
        std::memcpy(data + info::Voltages + 4 * v, hw.voltages[v].data(), 4);
    data[info::FanDivider] = hw.fanDivider;
    data[info::FanCount] = hw.fanCount;
    for (int i = 0; i < 8; ++i) data[info::Kept8 + i] = static_cast<uint8_t>(0xF0 + i);
    put16(data + info::Date, settings_.firmwareDate);
    put32(data + info::Kept32, 0x00390001);
    // The events are copied, not cleared; the host clears them with command 0x0103, so a lost
    // reply loses no event.
    std::memcpy(data + info::Events, events_.data(), events_.size());
    put16(data + info::Id, settings_.id);
}

void JmbControllerModel::portList(uint8_t* data) const {
    for (int p = 0; p < kJmbPorts; ++p) {
        uint8_t* e = data + entry::Size * p;
        const JmbDisk* d = ports_[p].get();
        const auto first = membership(p, 0);
        const auto second = membership(p, 1);
        // Both memberships are written before the empty-port test, so membership is also called
        // for ports without a disk and its answer is reported for them.
        std::memcpy(e + entry::First, first.data(), 3);
        std::memcpy(e + entry::Second, second.data(), 3);
        // The rest of an empty port's entry stays zero, including the Present byte, and the entry
        // keeps its place so that the position in the list is the port number.
        if (d == nullptr) continue;
        const DriveIdentity& id = d->medium->identity();
        putAta(e + entry::Model, 40, id.model);
        putAta(e + entry::Serial, 20, id.serial);
        put32(e + entry::Capacity, static_cast<uint32_t>(id.sectors / kSectorsPerUnit));
        // 1 for a disk without RAID segments, 2 for a disk that carries at least one, whether or
        // not its volume currently uses it.
        e[entry::DiskState] = d->segments() == 0 ? 1 : 2;
        e[entry::Speed] = 2;
        // The 14 error flags are split: the low six bits here, the upper eight in ErrorsHigh.
        // Flags 0x0141 become 0x01 and 0x05.
        e[entry::ErrorsLow] = d->errorFlags & 0x3F;
        e[entry::Present] = 1;
        e[entry::ErrorsHigh] = static_cast<uint8_t>(d->errorFlags >> 6);
    }
}

// The port must be in range, which execute checks. The segments come from what is recorded on the
// disk, so a disk that has dropped out of its volume still shows the name and serial.
void JmbControllerModel::portDetail(int port, uint8_t* data) const {
    const JmbDisk* d = ports_[port].get();
    if (d == nullptr) return;
    // Gives each port its own pattern: port 3 yields 0x30 to 0x37.
    for (int i = 0; i < 8; ++i) data[detail::Kept8 + i] = static_cast<uint8_t>(port * 16 + i);
    const uint32_t units = static_cast<uint32_t>(d->medium->identity().sectors / kSectorsPerUnit);
    if (d->segments() >= 1) {
        putAta(data + detail::Name1, 40, d->raidName[0]);
        putAta(data + detail::Serial1, 20, d->raidSerial[0]);
        data[detail::Valid1] = 1;
        put32(data + detail::Size1, units);
    }
    if (d->segments() >= 2) {
        putAta(data + detail::Name2, 40, d->raidName[1]);
        putAta(data + detail::Serial2, 20, d->raidSerial[1]);
        data[detail::Valid2] = 1;
        put32(data + detail::Start2, units / 2);
        put32(data + detail::Size2, units / 2);
    }
    (void)detail::Start1;
}

void JmbControllerModel::raidDetail(int index, uint8_t* data) {
    // Runs before the presence test because a due scenario step may create or delete the volume,
    // and because the progress below is the stored figure, which is only as fresh as the last
    // update. This is why the method is not const.
    advance();
    const JmbRaid& r = raids_[index];
    if (!r.present) return;
    putAta(data + raid::Name, 40, r.name);
    putAta(data + raid::Serial, 20, r.serial);
    put32(data + raid::Capacity, raidCapacity(index));
    data[raid::Present] = 1;
    data[raid::State] = r.state;
    data[raid::Level] = r.level;
    data[raid::MemberCount] = static_cast<uint8_t>(r.members.size());
    data[raid::Flags] = 1;
    // Slot in the member list, counted from 0. Slot 0 is a real member, so kJmbNoSlot (15) stands
    // for no rebuild.
    data[raid::Rebuilding] = r.rebuildingMember;
    put32(data + raid::Progress, r.rebuildDoneUnits);
    for (size_t s = 0; s < r.members.size() && s < 5; ++s) {
        uint8_t* m = data + raid::Members + raid::MemberSize * s;
        // The port is compared with 0 first, since a missing member has port -1 and must not index
        // ports_. Such a member keeps its row, marked unused with port 0xFF, so the later slots do
        // not shift.
        const bool there = r.members[s].port >= 0 && ports_[r.members[s].port];
        m[raid::MemberUsed] = there ? 1 : 0;
        m[raid::MemberSegment] = static_cast<uint8_t>(r.members[s].segment);
        m[raid::MemberPort] = there ? static_cast<uint8_t>(r.members[s].port) : 0xFF;
        put32(m + raid::MemberLength, memberUnits(index));
        (void)raid::MemberStart;
    }
}

}  // namespace qmv::machine
