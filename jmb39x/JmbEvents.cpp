// What the monitor asks every cycle: did the drives change, did a
// controller raise an event, and the details behind an event.
#include <algorithm>
#include <cstring>

#include "jmb39x/JmbControllers.h"

namespace qmv::jmb39x {

namespace {

#ifndef QMV_JMB_RAIDINFO
int64_t offsetOf(uint32_t lba) {
    // The LBA is widened to 64 bits before the multiplication, so a high LBA cannot wrap at 32
    // bits.
    return int64_t{lba} * kJmbBlockSize;
}

// Event byte positions and the bits that count.
namespace ev {
constexpr int DiskChange = 0, DiskError = 2, RaidChange = 4, Rebuild = 5, Monitor = 9;
constexpr uint8_t DiskMask = 0x3F, RaidMask = 0x1F, MonitorBit = 0x40;
}  // namespace ev

namespace kind {
constexpr uint8_t Rebuild = 1, DiskError = 2, Monitor = 3, Change = 4, ChangeWithError = 5;
}

// The event kind of the ten event bytes.
uint8_t classify(const uint8_t* e, uint8_t& detail, bool& saveFlag, uint8_t& saved) {
    // The monitor bit outranks all else. This return comes before detail and saveFlag are touched,
    // so a pending save request survives until a later poll.
    if (e[ev::Monitor] & ev::MonitorBit) return kind::Monitor;
    uint8_t k = 0;
    if (e[ev::DiskError] & ev::DiskMask) {
        k = kind::DiskError;
        // detail gets the raw byte, not the masked one, and keeps it even when a change below
        // replaces the kind.
        detail = e[ev::DiskError];
    }
    if (e[ev::DiskChange] & ev::DiskMask) {
        k = kind::Change;
        // The request is one-shot: the first disk change byte seen is kept and the flag drops, so
        // later changes do not overwrite it.
        if (saveFlag) {
            saved = e[ev::DiskChange];
            saveFlag = false;
        }
    }
    if (e[ev::RaidChange] & ev::RaidMask) k = kind::Change;
    // A rebuild is reported only when neither a disk error nor a change was found.
    if ((e[ev::Rebuild] & ev::RaidMask) && k == 0) k = kind::Rebuild;
    // With e[0] = 0x01 and e[2] = 0x04, k goes from DiskError to Change and ends as
    // ChangeWithError, with detail 4.
    if (k == kind::Change && e[ev::DiskError] != 0) k = kind::ChangeWithError;
    return k;
}
#endif

// A text that fills its field has no NUL; find then returns the end and the length is size.
size_t textLength(const char* text, size_t size) {
    return static_cast<size_t>(std::find(text, text + size, '\0') - text);
}

bool sameText(const char* a, const char* b, size_t size) {
    const size_t n = textLength(a, size);
    return n == textLength(b, size) && std::memcmp(a, b, n) == 0;
}

}  // namespace

bool jmbDriveTablesDiffer(const JmbDriveIdentity (&a)[kJmbDrives],
                          const JmbDriveIdentity (&b)[kJmbDrives]) {
    for (int n = 0; n < kJmbDrives; ++n) {
        // Slots empty in both tables are skipped; a slot filled in only one still goes through the
        // text comparison.
        if (!a[n].present && !b[n].present) continue;
        if (!sameText(a[n].identity, b[n].identity, sizeof a[n].identity) ||
            !sameText(a[n].path, b[n].path, kJmbPathSize))
            return true;
    }
    return false;
}

#ifndef QMV_JMB_RAIDINFO  // what only the monitor asks

// The first call only counts itself, unless rescan_ is already set. Later calls compare a fresh
// drive table with known_; a difference sets rescan_, which then has to be confirmed against the
// controllers. A confirmed change leaves rescan_ set here.
bool JmbControllers::checkJmbDriveChange() {
    if (scanCount_ > 0) {
        // Zeroing first makes slots that the enumeration does not reach count as absent.
        std::memset(scratch_, 0, sizeof scratch_);
        forEachDrive([&](int n, platform::DeviceHandle& handle, const std::string& path) {
            identifyInto(&handle, path, scratch_[n]);
        });
        if (jmbDriveTablesDiffer(known_, scratch_)) rescan_ = true;
        // The new table is kept whether or not it differs, so a change is noticed once and rescan_
        // alone carries it on.
        std::memcpy(known_, scratch_, sizeof known_);
    }
    ++scanCount_;
    if (!rescan_) return false;

    // Confirm: the controllers that answer now against the ones we know.
    uint16_t reported[kJmbDrives];
    int answered = 0;
    forEachDrive([&](int, platform::DeviceHandle& handle, const std::string& path) {
        wakeAndAsk(handle, path, [&](uint32_t, const JmbReply* info) {
            if (info != nullptr) reported[answered++] = le16(info->data() + kJmbControllerIdOffset);
        });
    });
    // With no answer, or no controller known, there is nothing to compare, and the change counts
    // as confirmed.
    bool confirmed = answered == 0 || count_ == 0;
    for (int i = 0; i < answered && !confirmed; ++i) {
        const bool knownId =
            std::any_of(entries_, entries_ + count_,
                        [&](const JmbControllerEntry& e) { return e.id == reported[i]; });
        // An ID of 0 or one not in entries_ means a controller that is new to us.
        confirmed = reported[i] == 0 || !knownId;
    }
    // The reverse check: a known controller that did not report, or whose path no longer opens,
    // also confirms. With 10 and 11 known and only 10 reported, the missing 11 does.
    for (int k = 0; k < count_ && !confirmed; ++k) {
        confirmed =
            std::find(reported, reported + answered, entries_[k].id) == reported + answered ||
            devices_.open(entries_[k].path) == nullptr;
    }
    // The drives differed but the controllers are the same, so the request is dropped.
    if (!confirmed) rescan_ = false;
    return confirmed;
}

// Returns true only when an event was found and the request to clear it went through. eventKind
// can therefore be set although the result is false, and monitor is filled even when there is no
// event.
bool JmbControllers::pollJmbEvents(int k, uint8_t& eventKind, uint8_t& detail,
                                   JmbHwMonitor& monitor) {
    eventKind = 0;
    detail = 0;
    std::memset(&monitor, 0, sizeof monitor);
    auto handle = openController(k);
    if (!handle) return false;
    JmbReply info;
    {
        // keep lives only in this block, so its destructor has run before wakeAndAsk uses the
        // drive below. Nothing is sent unless the sector was saved.
        JmbSavedSector keep(handle.get(), entries_[k].path, entries_[k].mailboxLba);
        if (keep.saved() && channel_.send(handle.get(), offsetOf(entries_[k].mailboxLba),
                                          jmb_command::ControllerInfo, info)) {
            fillJmbHwMonitor(info, monitor);
            eventKind = classify(info.data() + kJmbEventBytes, detail, saveFlag, savedEventByte);
            if (eventKind == 0) return false;
            uint8_t clear[10];
            std::memset(clear, 0xFF, sizeof clear);
            // classify skipped the other bytes for a monitor event, so only its own bit is sent;
            // 0xFF everywhere would also cover events nobody has reported yet.
            if (eventKind == kind::Monitor) {
                std::memset(clear, 0, sizeof clear);
                clear[ev::Monitor] = ev::MonitorBit;
            }
            JmbReply ack;
            return channel_.send(handle.get(), offsetOf(entries_[k].mailboxLba),
                                 jmb_command::ClearEvents, clear, sizeof clear, ack);
        }
    }
    // The controller lost the mailbox: wake it again, report nothing this time.
    entries_[k].mailboxLba =
        wakeAndAsk(*handle, entries_[k].path, [](uint32_t, const JmbReply*) {});
    return false;
}

bool JmbControllers::getJmbRaidInfo(int k, int index, JmbRaidRecord& out) {
    // Zeroed before the checks, so a failed call leaves an empty record.
    std::memset(&out, 0, sizeof out);
    if (index < 0 || index > kJmbRaids || k < 0 || k >= count_) return false;
    auto handle = openController(k);
    if (!handle) return false;
    JmbSavedSector keep(handle.get(), entries_[k].path, entries_[k].mailboxLba);
    JmbReply detail;
    const uint8_t v = static_cast<uint8_t>(index);
    if (!keep.saved() || !channel_.send(handle.get(), offsetOf(entries_[k].mailboxLba),
                                        jmb_command::RaidDetail, &v, 1, detail))
        return false;
    fillJmbRaidRecord(detail, out);
    return true;
}

// Tries the read up to three times; if all fail, the last percentage computed is returned rather
// than an error.
uint32_t JmbControllers::getJmbRebuildPercent(int k, int index) {
    JmbRaidRecord raid;
    bool read = false;
    for (int attempt = 0; attempt < 3 && !read; ++attempt) read = getJmbRaidInfo(k, index, raid);
    if (!read) return lastPercent_;
    uint32_t capacity = raid.capacity;
    // Four members at level 1 count with half the capacity: capacity 1000 and progress 250 give
    // 250 * 100 / 500 = 50.
    if (raid.level == 1 && raid.memberCount == 4) capacity /= 2;
    lastPercent_ = capacity == 0 ? 0 : raid.progress * 100 / capacity;
    return lastPercent_;
}

#endif

}  // namespace qmv::jmb39x
