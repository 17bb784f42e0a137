/*
 * Turns raw controller replies into record structs by picking fields at fixed byte offsets. The
 * port, RAID and hardware monitor fillers zero their record first, so a rejected index or absent
 * hardware leaves it empty; the header and firmware fillers write only their own fields and leave
 * the rest as the caller had it. Port texts follow the build's flavour through copyText, while
 * RAID and firmware texts are copied as received. jmbReadableText turns a text in ATA order into a
 * trimmed string. Nothing here keeps state between calls.
 */
#include "jmb39x/JmbRecords.h"

#include <algorithm>
#include <cstring>

namespace qmv::jmb39x {

namespace {

// Port-list entry (L) and port-detail (D) offsets.
namespace port {
constexpr uint32_t EntrySize = 80;
constexpr uint32_t Model = 0, Serial = 40, Capacity = 60, First = 65, Second = 69, DiskState = 72,
                   Byte73 = 73, Byte74 = 74, ErrorsLow = 75, Flag = 76, ErrorsHigh = 77,
                   Word78 = 78;
// The detail reply holds two like blocks 128 bytes apart: 132 and 260, 172 and 300, 198 and 326,
// and in Values 204 and 332.
constexpr uint32_t Detail = 68, Name1 = 132, Serial1 = 172, Flag198 = 198, Name2 = 260,
                   Serial2 = 300, Flag326 = 326;
constexpr uint32_t Values[4] = {204, 208, 332, 336};
}  // namespace port

// RAID-detail (R) offsets.
namespace raid {
constexpr uint32_t Byte1 = 1, Name = 4, Serial = 44, Capacity = 64, Present = 68, State = 70,
                   Level = 84, MemberCount = 85, Flags = 90, Byte92 = 92, Rebuilding = 93,
                   Progress = 96, Kept = 124, Members = 164, MemberSize = 32;
constexpr uint8_t RebuildingState = 2, SpecialState = 5, SpecialFlags = 0xA0;
}  // namespace raid

// Controller-information (I) offsets.
namespace info {
constexpr uint32_t Version = 2, Text1 = 12, Text2 = 44, HwPresent = 84, Capabilities = 85,
                   Multiplier = 86, PassedOn = 94, Voltages = 104, FanDivider = 117, FanCount = 118,
                   Inverted = 148, Date = 156, Value160 = 160;
constexpr uint8_t WatchBits[3] = {0x10, 0x20, 0x40};
constexpr uint8_t LimitBits[3] = {2, 4, 8};
constexpr uint32_t FanClock = 1080000;
}  // namespace info

// A text field of the record from a reply field: copied as received, or
// turned from ATA order and NUL-terminated in RaidInfo's build.
void copyText(char* out, uint32_t outSize, const uint8_t* in, uint32_t inSize) {
    std::memset(out, 0, outSize);
    // With terminated texts the last byte stays zero: a 41-byte field takes at most 40 characters.
    const uint32_t n = std::min(inSize, kFlavour.terminatedTexts ? outSize - 1 : outSize);
    for (uint32_t i = 0; i < n; ++i) {
        // i ^ 1 swaps neighbours: 0 with 1, 2 with 3. For an odd inSize the last index would point
        // one past the input, hence the check below.
        const uint32_t from = kFlavour.swapPortTexts ? (i ^ 1) : i;
        out[i] = static_cast<char>(from < inSize ? in[from] : 0);
    }
}

JmbMembership membership(const uint8_t* at) {
    return {at[0], at[1], at[2]};
}

// The scale byte is a factor with one decimal: high nibble whole, low nibble tenths. Raw 100,
// scale 0x12 and multiplier 5 give 100 * 2 * 5 / 10 + 100 * 1 * 5 = 600. Even the largest inputs
// fit in 32 bits.
uint32_t scaled(uint8_t raw, uint8_t scale, uint16_t multiplier) {
    return raw * (scale & 0xFu) * multiplier / 10 + raw * (scale >> 4u) * multiplier;
}

}  // namespace

// index selects the entry in portList only; portDetail is read from its start, so the caller must
// pass the detail reply of the same port.
void fillJmbPortRecord(const JmbReply& portList, const JmbReply& portDetail, int index,
                       JmbPortRecord& r) {
    std::memset(&r, 0, sizeof r);
    // The whole 80-byte entry must lie inside the list, otherwise the record stays zeroed.
    if (index < 0 || (index + 1) * port::EntrySize > portList.size()) return;
    const uint8_t* L = portList.data() + index * port::EntrySize;
    const uint8_t* D = portDetail.data();
    copyText(r.model, sizeof r.model, L + port::Model, 40);
    copyText(r.serial, sizeof r.serial, L + port::Serial, 20);
    std::memcpy(r.detail, D + port::Detail, 8);
    r.flag = L[port::Flag] & 1;
    r.byte73 = L[port::Byte73];
    r.capacity = le32(L + port::Capacity);
    r.word78 = le16(L + port::Word78);
    r.diskState = L[port::DiskState];
    r.byte74 = L[port::Byte74];
    r.first = membership(L + port::First);
    r.second = membership(L + port::Second);
    copyText(r.raidName1, sizeof r.raidName1, D + port::Name1, 40);
    copyText(r.raidSerial1, sizeof r.raidSerial1, D + port::Serial1, 20);
    copyText(r.raidName2, sizeof r.raidName2, D + port::Name2, 40);
    copyText(r.raidSerial2, sizeof r.raidSerial2, D + port::Serial2, 20);
    for (int i = 0; i < 4; ++i) r.values[i] = le32(D + port::Values[i]);
    r.flag198 = D[port::Flag198] & 1;
    r.flag326 = D[port::Flag326] & 1;
    // Six low bits and eight high bits form a 14-bit value: low 0x05 and high 0x03 give 0x05 |
    // 0xC0 = 0xC5.
    r.errorFlags = static_cast<uint16_t>((L[port::ErrorsLow] & 0x3F) | (L[port::ErrorsHigh] << 6));
}

void fillJmbRaidRecord(const JmbReply& R, JmbRaidRecord& r) {
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.name, R.data() + raid::Name, sizeof r.name);
    std::memcpy(r.serial, R.data() + raid::Serial, sizeof r.serial);
    r.flag = R[raid::Flags] & 1;
    r.byte1 = R[raid::Byte1];
    r.capacity = le32(R.data() + raid::Capacity);
    r.present = R[raid::Present];
    r.state = R[raid::State];
    // State 2 becomes 5 only when both bits of 0xA0 are set: flags 0xA1 change it, 0x80 does not.
    // Other states pass unchanged.
    if (r.state == raid::RebuildingState &&
        (R[raid::Flags] & raid::SpecialFlags) == raid::SpecialFlags)
        r.state = raid::SpecialState;
    r.level = R[raid::Level];
    std::memcpy(r.kept, R.data() + raid::Kept, 8);
    r.byte92 = R[raid::Byte92];
    r.rebuildingMember = R[raid::Rebuilding];
    r.progress = le32(R.data() + raid::Progress);
    r.memberCount = R[raid::MemberCount];
    for (int j = 0; j < 5; ++j) {
        // Member blocks start at 164, 196, 228, 260 and 292.
        const uint8_t* m = R.data() + raid::Members + raid::MemberSize * j;
        r.members[j] = {m[0], m[4], m[6], m[7], le32(m + 8), le32(m + 12)};
    }
}

void fillJmbHeader(const JmbReply& I, JmbControllerRecord& record) {
    record.marker = 0xFF;
    // ~ works on a promoted int, so the cast cuts it back to a byte: 0x0F becomes 0xF0.
    for (int i = 0; i < 8; ++i) record.inverted[i] = static_cast<uint8_t>(~I[info::Inverted + i]);
    record.value160 = le32(I.data() + info::Value160);
}

void fillJmbHwMonitor(const JmbReply& I, JmbHwMonitor& m) {
    std::memset(&m, 0, sizeof m);
    // Without the hardware everything stays zero, fixed14 included, so present must be read first.
    if (I[info::HwPresent] == 0) return;
    m.present = 1;
    const uint8_t caps = I[info::Capabilities];
    // Moves bits 4 to 6 down to bits 0 to 2: 0x50 becomes 5.
    for (int v = 0; v < 3; ++v) m.capabilities |= (caps & info::WatchBits[v]) ? (1u << v) : 0u;
    m.passedOn = I[info::PassedOn];
    m.fixed14 = 14;
    const uint16_t multiplier = le16(I.data() + info::Multiplier);
    for (int v = 0; v < 3; ++v) {
        const uint8_t* b = I.data() + info::Voltages + 4 * v;  // low, high, value, scale
        m.voltage[v] = scaled(b[2], b[3], multiplier);
        // Both limits use the scale byte of the value itself, which makes the three numbers
        // comparable.
        const uint32_t low = scaled(b[0], b[3], multiplier);
        const uint32_t high = scaled(b[1], b[3], multiplier);
        // The one bit 0x10 enables the check for all three voltages. A value equal to a limit is
        // still inside; voltage 1 out of range sets bit value 4.
        if ((caps & info::WatchBits[0]) && (m.voltage[v] < low || m.voltage[v] > high))
            m.limitBits |= info::LimitBits[v];
    }
    const uint8_t divider = I[info::FanDivider];
    const uint8_t count = I[info::FanCount];
    // A divider exponent past the word's width cannot come from a working fan.
    if (count != 0 && count != 0xFF && divider != 0 && divider <= 31) {
        // 2 << (divider - 1) is 2 to the power of divider: divider 3 and count 100 give 800 ticks
        // and 1080000 / 800 = 1350 rpm. The product needs 64 bits, since divider 31 with a count
        // above 1 exceeds 32.
        const uint64_t ticks = (uint64_t{2} << (divider - 1)) * count;
        m.fanRpm = static_cast<uint32_t>(info::FanClock / ticks);
    }
}

void fillJmbFirmwareRecord(const JmbReply& I, JmbFirmwareRecord& r) {
    r.version = le16(I.data() + info::Version);
    r.date = le16(I.data() + info::Date);
    std::memcpy(r.text1, I.data() + info::Text1, 32);
    std::memcpy(r.text2, I.data() + info::Text2, 32);
}

std::string jmbReadableText(const char* field, std::size_t size) {
    std::string text(size, '\0');
    // Swapping has to come before the cut at NUL, because a final odd character is stored behind
    // its NUL. With an odd size the last byte stays in place.
    for (std::size_t i = 0; i < size; ++i) text[i] = field[(i ^ 1) < size ? i ^ 1 : i];
    // Without a NUL, find gives npos and min keeps the full length.
    text.resize(std::min(text.find('\0'), text.size()));
    // For a text of spaces only, npos + 1 wraps to 0 and the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace qmv::jmb39x
