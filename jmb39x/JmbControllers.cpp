/*
 * Finds the controllers behind the physical drives, gives them IDs and reads their state into
 * records. scanJmbControllers is the main path: enumerate resets the IDs through the drives that
 * open, then assigns new ones and fills entries_ with each controller's ID, drive path and
 * mailbox. Later reads take an index below count_ into that table, open the drive through
 * openController and keep the mailbox sector saved while they talk. previous_ holds the baseline
 * for later comparisons, so a scan replaces it only under conditions.
 */
#include "jmb39x/JmbControllers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qmv::jmb39x {

namespace {

constexpr int kOpenAttempts = 5;
constexpr uint16_t kResetId = 1;
// Reported IDs fall into three ranges: 0 and 1 are unassigned, 2 to 9 are left alone and not
// listed, and 10 upwards count as assigned.
constexpr uint16_t kFirstAssignedId = 10;
constexpr uint16_t kHighestUnassignedId = 1;
constexpr uint16_t kHighestReservedId = 9;
constexpr int kFixedSlots = 4;

std::string driveName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\PhysicalDrive%d", n);
    return name;
}

void copyPath(char (&to)[kJmbPathSize], const std::string& from) {
    // Clearing first leaves no remains of a longer path, and the copy stops one byte short so that
    // a final zero stays.
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from.data(), std::min<size_t>(from.size(), sizeof to - 1));
}

int64_t offsetOf(uint32_t lba) {
    // Widened before the multiplication, so a large LBA does not wrap at 32 bits. Sector 39 gives
    // 19968.
    return int64_t{lba} * kJmbBlockSize;
}

uint16_t reportedId(const JmbReply& info) {
    return le16(info.data() + kJmbControllerIdOffset);
}

bool hasPendingEvent(const JmbReply& info) {
    // Only the low six bits of the first byte and the low five of the other count: 0xC0 in the
    // first alone is no event.
    return (info[kJmbEventBytes] & 0x3F) != 0 || (info[kJmbEventBytes + 4] & 0x1F) != 0;
}

}  // namespace

JmbControllers::JmbControllers(platform::DeviceRegistry& devices, platform::Clock& clock)
    : devices_(devices), clock_(clock), channel_(clock) {}

void JmbControllers::startPass() {
    std::fill(std::begin(unreachable_), std::end(unreachable_), false);
}

// The pause comes between tries, so five failures cost four pauses. The failure then sticks in
// unreachable_, and calls return null at once until startPass clears it.
std::unique_ptr<platform::DeviceHandle> JmbControllers::openController(int k) {
    if (k < 0 || k >= count_ || unreachable_[k]) return nullptr;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (attempt > 0) clock_.sleep(kFlavour.openPauseMs);
        if (auto handle = devices_.open(entries_[k].path)) return handle;
    }
    unreachable_[k] = true;
    return nullptr;
}

// The monitor takes one mailbox per drive; RaidInfo steps down from it
// until the sector does not already hold a command block.
uint32_t JmbControllers::chooseMailbox(platform::DeviceHandle* handle) {
    // Starting from mailbox 39, an occupied sector leads to 38, then 37. The candidate from the
    // last step is returned without being read, and a failed read keeps the current one.
    uint32_t lba = selectJmbMailbox(handle, 0);
    for (int attempt = 1; attempt < kFlavour.mailboxAttempts; ++attempt) {
        JmbBlock sector;
        if (!readJmbSector(handle, offsetOf(lba), sector.data(), kJmbBlockSize) ||
            le32(sector.data()) != kJmbCommandMagic)
            break;
        clock_.sleep(kFlavour.mailboxAttemptPauseMs);
        lba = selectJmbMailbox(handle, attempt);
    }
    return lba;
}

void JmbControllers::identifyInto(platform::DeviceHandle* handle, const std::string& path,
                                  JmbDriveIdentity& e) {
    std::memset(&e, 0, sizeof e);
    copyPath(e.path, path);
    // A drive that does not identify keeps its path in the table, with present at 0.
    e.present = identifyJmbDrive(handle, e.identity) ? 1 : 0;
}

int JmbControllers::scanJmbControllers(JmbControllerRecord (&out)[kJmbMaxControllers]) {
    const bool first = !scanned_;
    // Must come before enumerate, because addEntry writes ID, marker and path into current_. Those
    // remain if the status read below then fails.
    std::memset(current_, 0, sizeof current_);
    if (first) {
        std::memset(entries_, 0, sizeof entries_);
        count_ = 0;
    }
    if (first || rescan_ || kFlavour.enumerateEveryScan) enumerate(first);
    std::memcpy(scratch_, known_, sizeof known_);

    for (int k = 0; k < count_; ++k) {
        readJmbControllerStatus(k, current_[k]);
        bool takeState = false;
        if (first) {
            std::memset(&previous_[k], 0, sizeof previous_[k]);
            auto handle = openController(k);
            // Declared after handle, so it is destroyed first and writes the sector back while the
            // drive is still open. With a null handle nothing is saved.
            JmbSavedSector keep(handle.get(), entries_[k].path, entries_[k].mailboxLba);
            uint8_t all[10];
            std::memset(all, 0xFF, sizeof all);
            JmbReply reply;
            // The first state becomes the baseline only if the controller acknowledged clearing
            // its events. Otherwise the previous record stays zero apart from ID and path.
            takeState = handle && keep.saved() &&
                        channel_.send(handle.get(), offsetOf(entries_[k].mailboxLba),
                                      jmb_command::ClearEvents, all, sizeof all, reply);
        } else {
            JmbReply info;
            // With an event pending, or no answer, the old baseline stays, so diffJmbStatus can
            // still find the change behind the event.
            takeState = infoWithoutWake(k, info) && !hasPendingEvent(info);
        }
        if (takeState) previous_[k] = current_[k];
        // The ID and path follow the controller even when its state is not
        // taken over, so the next poll reaches it under its new ID.
        previous_[k].id = current_[k].id;
        std::memcpy(previous_[k].path, current_[k].path, kJmbPathSize);
    }
    std::memcpy(out, current_, sizeof current_);
    ++scanCount_;
    scanned_ = true;
    return count_;
}

bool JmbControllers::infoWithoutWake(int k, JmbReply& info) {
    auto handle = openController(k);
    if (!handle) return false;
    JmbSavedSector keep(handle.get(), entries_[k].path, entries_[k].mailboxLba);
    return keep.saved() && channel_.send(handle.get(), offsetOf(entries_[k].mailboxLba),
                                         jmb_command::ControllerInfo, info);
}

void JmbControllers::enumerate(bool first) {
    startPass();  // a new table: every controller is tried again
    // The reset has to precede the assignment. After it, an ID of 10 or more normally means that
    // this pass already reached the controller through another drive.
    resetPass();
    assignPass(first);
    rescan_ = false;
}

void JmbControllers::forEachDrive(const DriveVisit& visit) {
    for (int n = 0; n < kJmbDrives; ++n) {
        const std::string path = driveName(n);
        // A drive that does not open is skipped without the retries of openController. The handle
        // closes once the visit returns.
        if (auto handle = devices_.open(path)) visit(n, *handle, path);
    }
}

uint32_t JmbControllers::wakeAndAsk(platform::DeviceHandle& handle, const std::string& path,
                                    const ControllerVisit& visit) {
    const uint32_t lba = chooseMailbox(&handle);
    JmbSavedSector keep(&handle, path, lba);
    if (!keep.saved()) return lba;
    channel_.wakeUp(&handle, offsetOf(lba));
    JmbReply info;
    const bool answered = channel_.send(&handle, offsetOf(lba), jmb_command::ControllerInfo, info);
    // The saved sector is still held here, so the visitor can send more commands through the same
    // mailbox before the contents go back.
    visit(lba, answered ? &info : nullptr);
    return lba;
}

void JmbControllers::resetPass() {
    forEachDrive([&](int, platform::DeviceHandle& handle, const std::string& path) {
        wakeAndAsk(handle, path, [&](uint32_t lba, const JmbReply*) {
            // Sent even when ControllerInfo went unanswered, and the result is ignored: assignPass
            // can still list a controller that kept an ID of 10 or more.
            const uint8_t id[2] = {static_cast<uint8_t>(kResetId), 0};
            JmbReply reply;
            channel_.send(&handle, offsetOf(lba), jmb_command::SetControllerId, id, 2, reply);
        });
    });
}

// Only proposes an ID; assignPass records it after the controller accepts it. With fixed slots it
// takes the first of 10 to 13 not in seen_: if 10 and 11 are taken it gives 12, and a fifth
// controller gets none. Otherwise nextId_ goes on rising from one enumeration to the next.
bool JmbControllers::assignNewId(uint16_t& id) const {
    if (!kFlavour.fixedIdSlots) {
        id = nextId_;
        return true;
    }
    for (int slot = 0; slot < kFixedSlots; ++slot) {
        const uint16_t candidate = static_cast<uint16_t>(kFirstAssignedId + slot);
        if (std::find(seen_, seen_ + seenCount_, candidate) == seen_ + seenCount_) {
            id = candidate;
            return true;
        }
    }
    return false;
}

void JmbControllers::addEntry(uint32_t lba, const std::string& path, uint16_t id) {
    if (count_ >= kJmbMaxControllers) return;  // further controllers are ignored
    JmbControllerEntry& e = entries_[count_];
    e.mailboxLba = lba;
    e.index = static_cast<uint32_t>(count_);
    copyPath(e.path, path);
    e.id = id;
    current_[count_].id = id;
    current_[count_].marker = 0xFF;
    copyPath(current_[count_].path, path);
    ++count_;
}

void JmbControllers::assignPass(bool first) {
    count_ = 0;
    seenCount_ = 0;
    if (first) std::memset(known_, 0, sizeof known_);
    forEachDrive([&](int n, platform::DeviceHandle& handle, const std::string& path) {
        // Identities are taken on the first enumeration; a rescan through here leaves known_ as it
        // was.
        if (first) identifyInto(&handle, path, known_[n]);
        wakeAndAsk(handle, path, [&](uint32_t lba, const JmbReply* answer) {
            if (answer == nullptr) return;
            const JmbReply& info = *answer;
            const uint16_t id = reportedId(info);
            if (id <= kHighestUnassignedId) {
                uint16_t fresh = 0;
                if (!assignNewId(fresh)) return;
                const uint8_t param[2] = {static_cast<uint8_t>(fresh),
                                          static_cast<uint8_t>(fresh >> 8)};
                JmbReply ack;
                // Without an acknowledgement the controller is not listed through this drive, and
                // the ID stays free for the next one.
                if (!channel_.send(&handle, offsetOf(lba), jmb_command::SetControllerId, param, 2,
                                   ack))
                    return;
                // A visit adds at most one number and seen_ has a place for each drive, so the
                // index stays in range.
                seen_[seenCount_++] = fresh;
                addEntry(lba, path, fresh);
                if (!kFlavour.fixedIdSlots) ++nextId_;
            } else if (id > kHighestReservedId) {
                // Assigned earlier in this pass through another drive: the
                // controller is reached through the latest of its drives.
                const bool known = std::find(seen_, seen_ + seenCount_, id) != seen_ + seenCount_;
                if (seenCount_ < kJmbDrives) seen_[seenCount_++] = id;
                // With two drives on one controller, the first gives it ID 10 and an entry; the
                // second reports 10 and only redirects that entry to its own mailbox and path. An
                // ID not yet seen in this pass gets a new entry.
                int k = 0;
                while (k < count_ && entries_[k].id != id) ++k;
                if (!known || k == count_) {
                    addEntry(lba, path, id);
                } else {
                    entries_[k].mailboxLba = lba;
                    copyPath(entries_[k].path, path);
                    copyPath(current_[k].path, path);
                }
            }
        });
    });
}

// Collects all the answers before touching out, so a failure part way leaves the caller's record
// as it was.
bool JmbControllers::readJmbControllerStatus(int k, JmbControllerRecord& out) {
    if (k < 0 || k >= count_ || entries_[k].mailboxLba == 0) return false;
    auto handle = openController(k);
    if (!handle) return false;
    const int64_t at = offsetOf(entries_[k].mailboxLba);
    JmbReply list, info, raids[kJmbRaids], details[kJmbPorts];
    {
        // The inner scope ends the conversation before handle.reset(), because writing the sector
        // back needs the open drive.
        JmbSavedSector keep(handle.get(), entries_[k].path, entries_[k].mailboxLba);
        if (!keep.saved()) return false;
        if (!channel_.send(handle.get(), at, jmb_command::PortList, list) ||
            !channel_.send(handle.get(), at, jmb_command::ControllerInfo, info))
            return false;
        for (uint8_t v = 0; v < kJmbRaids; ++v) {
            if (!channel_.send(handle.get(), at, jmb_command::RaidDetail, &v, 1, raids[v]))
                return false;
        }
        for (uint8_t p = 0; p < kJmbPorts; ++p) {
            if (!channel_.send(handle.get(), at, jmb_command::PortDetail, &p, 1, details[p]))
                return false;
        }
    }
    handle.reset();
    std::memset(&out, 0, sizeof out);
    out.id = entries_[k].id;
    copyPath(out.path, entries_[k].path);
    fillJmbHeader(info, out);
    for (int p = 0; p < kJmbPorts; ++p) fillJmbPortRecord(list, details[p], p, out.ports[p]);
    for (int v = 0; v < kJmbRaids; ++v) fillJmbRaidRecord(raids[v], out.raids[v]);
    return true;
}

bool JmbControllers::getJmbPortInfo(int k, int port, JmbPortRecord& out) {
    // Cleared before the checks, so a failed call leaves zeros, unlike readJmbControllerStatus.
    std::memset(&out, 0, sizeof out);
    if (port < 0 || port > kJmbPorts || k < 0 || k >= count_ || entries_[k].mailboxLba == 0)
        return false;
    auto handle = openController(k);
    if (!handle) return false;
    JmbSavedSector keep(handle.get(), entries_[k].path, entries_[k].mailboxLba);
    JmbReply list, detail;
    const uint8_t p = static_cast<uint8_t>(port);
    const int64_t at = offsetOf(entries_[k].mailboxLba);
    if (!keep.saved() || !channel_.send(handle.get(), at, jmb_command::PortList, list) ||
        !channel_.send(handle.get(), at, jmb_command::PortDetail, &p, 1, detail))
        return false;
    fillJmbPortRecord(list, detail, port, out);
    return true;
}

bool JmbControllers::readJmbFirmwareRecord(int k, JmbFirmwareRecord& out) {
    std::memset(&out, 0, sizeof out);
    // Refuses mailboxes up to sector 10, where the other reads refuse only 0.
    if (k < 0 || k >= count_ || entries_[k].mailboxLba <= 10) return false;
    auto handle = openController(k);
    if (!handle) return false;
    JmbSavedSector keep(handle.get(), entries_[k].path, entries_[k].mailboxLba);
    JmbReply info, query;
    const int64_t at = offsetOf(entries_[k].mailboxLba);
    if (!keep.saved() || !channel_.send(handle.get(), at, jmb_command::ControllerInfo, info) ||
        !channel_.send(handle.get(), at, jmb_command::OneByteQuery, query))
        return false;
    fillJmbFirmwareRecord(info, out);
    out.queryByte = query[0];
    return true;
}

}  // namespace qmv::jmb39x
