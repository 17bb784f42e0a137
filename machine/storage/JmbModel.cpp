/*
 * Models a RAID controller whose volumes and unassigned disks appear as drives. A presented drive
 * stores a serial or a medium, not a port or slot, and looks up its place on each access, so an
 * open handle follows moves and reports a vanished drive. State follows the clock through
 * advance(), which runs due scenario steps before it updates rebuilds. Volume data is mirrored to
 * the members present, whatever the RAID level.
 */
#include "machine/storage/JmbModel.h"

#include <algorithm>

#include "machine/storage/JmbModelPresented.h"

namespace qmv::machine {

namespace {
namespace err = platform::device_error;
// Capacities and rebuild progress count in units of 32 MiB.
constexpr uint64_t kSectorsPerUnit = 65536;
// The first byte of a membership() answer; 0 there means that the port has no disk or no such
// segment.
constexpr uint8_t kMemberOnly = 1;
constexpr uint8_t kMemberRebuilding = 2;
constexpr uint8_t kRecordedOnly = 3;
// Fills the volume byte when no volume claims the segment.
constexpr uint8_t kNoRaid = 5;
}  // namespace

// ---- presented drives ----

int JmbControllerModel::Presented::raidIndex() const {
    // Matching by serial keeps a drive valid when its volume turns up under another index.
    if (single_ != nullptr) return -1;
    for (int v = 0; v < kJmbRaids; ++v) {
        const auto& r = controller_.raids_[v];
        if (r.present && r.serial == raidSerial_) return v;
    }
    return -1;
}

int JmbControllerModel::Presented::port() const {
    for (int p = 0; p < kJmbPorts; ++p) {
        const auto& d = controller_.ports_[p];
        // A disk that has gained a RAID segment no longer counts as a single drive, so handles
        // opened on it earlier lose it.
        if (d && d->medium == single_ && d->segments() == 0) return p;
    }
    return -1;
}

std::vector<ImageDisk*> JmbControllerModel::Presented::targets() const {
    std::vector<ImageDisk*> disks;
    if (single_ != nullptr) {
        // The medium is listed only while some port still holds it.
        if (port() >= 0) disks.push_back(single_.get());
        return disks;
    }
    const int v = raidIndex();
    if (v < 0) return disks;
    const auto& r = controller_.raids_[v];
    // Every member holds the volume's sectors; a disk being rebuilt is
    // written but never read.
    for (size_t s = 0; s < r.members.size(); ++s) {
        const int p = r.members[s].port;
        if (p < 0 || !controller_.ports_[p]) continue;
        auto* medium = controller_.ports_[p]->medium.get();
        // Up-to-date members go in at the front and the rebuilding one at the back, because read()
        // takes the front disk. With slot 1 of three rebuilding, the order becomes 2, 0, 1.
        if (s == r.rebuildingMember)
            disks.push_back(medium);
        else
            disks.insert(disks.begin(), medium);
    }
    return disks;
}

bool JmbControllerModel::Presented::read(uint64_t offset, uint8_t* buffer, uint32_t length,
                                         uint32_t& error) {
    const auto disks = targets();
    if (disks.empty()) {
        error = err::DeviceNotConnected;
        return false;
    }
    // A true result ends the read here, before a member disk is asked. The check for a connected
    // drive comes first, so a vanished drive gets no reply either.
    if (controller_.replyFor(*this, offset, buffer, length)) return true;
    if (!disks.front()->read(offset, buffer, length)) {
        error = err::SectorNotFound;
        return false;
    }
    return true;
}

bool JmbControllerModel::Presented::write(uint64_t offset, const uint8_t* buffer, uint32_t length,
                                          uint32_t& error) {
    const auto disks = targets();
    if (disks.empty()) {
        error = err::DeviceNotConnected;
        return false;
    }
    for (ImageDisk* disk : disks) {
        if (!disk->write(offset, buffer, length)) {
            error = err::SectorNotFound;
            return false;
        }
    }
    // Reached only after each target took the data, so a failed write is not passed on.
    controller_.snoopWrite(*this, offset, buffer, length);
    return true;
}

const DriveIdentity* JmbControllerModel::Presented::identity() const {
    if (single_ != nullptr) return port() >= 0 ? &single_->identity() : nullptr;
    const int v = raidIndex();
    if (v < 0) return nullptr;
    // A volume identifies itself with its RAID name and serial.
    const auto& r = controller_.raids_[v];
    // The returned pointer leads to this object's own copy, which the next call overwrites;
    // callers should not keep it across calls.
    identity_.model = r.name;
    identity_.serial = r.serial;
    identity_.sectors = controller_.volumeSectors(v);
    return &identity_;
}

// ---- set-up ----

JmbControllerModel::JmbControllerModel(Settings settings) : settings_(std::move(settings)) {}
JmbControllerModel::~JmbControllerModel() = default;

bool JmbControllerModel::attach(int port, std::shared_ptr<ImageDisk> disk) {
    const bool ok = plug(port, std::move(disk));
    // Set-up takes the same path as a hot plug, so the events it leaves are dropped. This clears
    // all pending events, not just those of this disk.
    events_ = {};
    return ok;
}

int JmbControllerModel::defineRaid(const std::string& name, const std::string& serial,
                                   uint8_t level, const std::vector<int>& ports) {
    // A negative result means that no volume was created.
    const int v = createRaid(name, serial, level, ports);
    events_ = {};
    return v;
}

void JmbControllerModel::addScenarioStep(JmbScenarioStep step) {
    // Finds the first step with a later time, so steps with equal times run in the order they were
    // added.
    auto at = std::upper_bound(steps_.begin(), steps_.end(), step.atMs,
                               [](int64_t t, const JmbScenarioStep& s) { return t < s.atMs; });
    steps_.insert(at, std::move(step));
}

// Reuses the object made earlier for the same serial or medium, so repeated listings share one
// drive. A negative raid selects the port, which must then hold a disk.
std::shared_ptr<JmbControllerModel::Presented> JmbControllerModel::presentedFor(int raid,
                                                                                int port) {
    for (auto& p : presented_) {
        if (raid >= 0 ? p->isVolume(raids_[raid].serial) : p->isSingle(ports_[port]->medium.get()))
            return p;
    }
    auto made = std::make_shared<Presented>(*this, raid >= 0 ? raids_[raid].serial : "",
                                            raid >= 0 ? nullptr : ports_[port]->medium);
    presented_.push_back(made);
    return made;
}

std::vector<std::shared_ptr<Drive>> JmbControllerModel::presentedDrives() {
    // Brings the model up to date first, so the list reflects steps that are already due.
    advance();
    std::vector<std::shared_ptr<Drive>> drives;
    for (int v = 0; v < kJmbRaids; ++v) {
        if (raids_[v].present) drives.push_back(presentedFor(v, -1));
    }
    for (int p = 0; p < kJmbPorts; ++p) {
        // A disk with RAID segments is not listed by itself, even if no volume uses them.
        if (ports_[p] && ports_[p]->segments() == 0) drives.push_back(presentedFor(-1, p));
    }
    return drives;
}

// ---- RAID bookkeeping ----

const JmbDisk* JmbControllerModel::disk(int port) const {
    // Null for an empty port; the model keeps ownership. The port must be within range.
    return ports_[port].get();
}

bool JmbControllerModel::memberSlot(int port, int& raid, int& slot) const {
    for (int v = 0; v < kJmbRaids; ++v) {
        if (!raids_[v].present) continue;
        for (size_t s = 0; s < raids_[v].members.size(); ++s) {
            if (raids_[v].members[s].port == port) {
                raid = v;
                slot = static_cast<int>(s);
                return true;
            }
        }
    }
    // raid and slot are left untouched when the port belongs to no volume.
    return false;
}

// Returns kind, volume and slot: {2, 0, 1} is the disk being rebuilt in slot 1 of volume 0. The
// name and serial recorded on the disk must match the volume, and the slot must point back to this
// port and segment.
std::array<uint8_t, 3> JmbControllerModel::membership(int port, int segment) const {
    const JmbDisk* d = ports_[port].get();
    if (d == nullptr || segment >= d->segments()) return {0, kNoRaid, 0};
    for (int v = 0; v < kJmbRaids; ++v) {
        const auto& r = raids_[v];
        if (!r.present || r.name != d->raidName[segment] || r.serial != d->raidSerial[segment])
            continue;
        for (size_t s = 0; s < r.members.size(); ++s) {
            if (r.members[s].port == port && r.members[s].segment == segment) {
                const bool rebuilding = r.state == jmb_state::Rebuilding && s == r.rebuildingMember;
                return {rebuilding ? kMemberRebuilding : kMemberOnly, static_cast<uint8_t>(v),
                        static_cast<uint8_t>(s)};
            }
        }
    }
    // The disk carries a RAID record, but no present volume has a slot for it.
    return {kRecordedOnly, kNoRaid, 0};
}

uint32_t JmbControllerModel::memberUnits(int raid) const {
    uint64_t smallest = 0;
    for (const auto& m : raids_[raid].members) {
        if (m.port < 0 || !ports_[m.port]) continue;
        // Division drops a partial unit: 1,000,000,000 sectors give 15258 units. Missing members
        // are passed over, so the result can change as disks come and go, and it is 0 when none is
        // left.
        const uint64_t units = ports_[m.port]->medium->identity().sectors / kSectorsPerUnit;
        if (smallest == 0 || units < smallest) smallest = units;
    }
    return static_cast<uint32_t>(smallest);
}

uint64_t JmbControllerModel::volumeSectors(int raid) const {
    // One member's size at each level, as every member holds the same sectors; raidCapacity()
    // gives the figure that depends on the level.
    return static_cast<uint64_t>(memberUnits(raid)) * kSectorsPerUnit;
}

uint32_t JmbControllerModel::raidCapacity(int raid) const {
    const auto& r = raids_[raid];
    // Counts slots, including those whose disk is missing. With four slots of 1000 units, level 0
    // gives 4000, level 1 gives 2000 and level 5 gives 3000.
    const uint32_t n = static_cast<uint32_t>(r.members.size());
    const uint32_t member = memberUnits(raid);
    switch (r.level) {
        case 0:
            return member * n;
        case 1:
            return n >= 4 ? member * (n / 2) : member;
        case 5:
            return member * (n - 1);
        default:
            return member;
    }
}

uint32_t JmbControllerModel::rebuildProgress(int raid) {
    // Polling the progress moves the model on and may itself complete the rebuild.
    advance();
    return raids_[raid].rebuildDoneUnits;
}

// Derives the state from the members that are missing. When none is missing and no rebuild target
// was lost, the state stays as it was, so recovery has to be set elsewhere.
void JmbControllerModel::refreshState(int raid) {
    auto& r = raids_[raid];
    const uint8_t before = r.state;
    size_t missing = 0;
    for (const auto& m : r.members) missing += (m.port < 0 || !ports_[m.port]) ? 1 : 0;
    if (r.state == jmb_state::Rebuilding && r.rebuildingMember < r.members.size()) {
        const auto& target = r.members[r.rebuildingMember];
        // Handled before the general test, which leaves a rebuilding volume alone; otherwise the
        // volume would go on rebuilding onto a disk that is gone.
        if (target.port < 0 || !ports_[target.port]) {
            r.rebuildingMember = kJmbNoSlot;
            r.state = jmb_state::Degraded;
        }
    }
    // Level 0 has no redundancy, so one missing member breaks it; other levels break here only
    // when all members are gone.
    if (missing == r.members.size() || (r.level == 0 && missing > 0)) {
        r.state = jmb_state::Broken;
        r.rebuildingMember = kJmbNoSlot;
    } else if (missing > 0 && r.state != jmb_state::Rebuilding) {
        r.state = jmb_state::Degraded;
    }
    // Compared with the state on entry, so repeated calls without a change raise no further event.
    if (r.state != before) raiseRaidEvent(raid);
}

void JmbControllerModel::advance() {
    while (!steps_.empty() && steps_.front().atMs <= now()) {
        // Copied and removed before it runs: erasing would invalidate a reference, and a nested
        // advance() must not find the same step again.
        const JmbScenarioStep step = steps_.front();
        steps_.erase(steps_.begin());
        runStep(step);
    }
    for (int v = 0; v < kJmbRaids; ++v) {
        auto& r = raids_[v];
        if (!r.present || r.state != jmb_state::Rebuilding) continue;
        const uint64_t target = memberUnits(v);
        const uint64_t span = static_cast<uint64_t>(settings_.rebuildSeconds) * 1000;
        // A clock before the start time counts as zero; cast to unsigned, the negative difference
        // would become a huge elapsed time.
        const uint64_t elapsed =
            static_cast<uint64_t>(std::max<int64_t>(0, now() - r.rebuildStartMs));
        // Computed from the start time rather than added up, so the polling rate does not matter.
        // For 15258 units over 60 seconds, 15 seconds give 3814. A duration of zero completes at
        // once and avoids dividing by zero.
        r.rebuildDoneUnits =
            static_cast<uint32_t>(span == 0 ? target : std::min(target, target * elapsed / span));
        if (r.rebuildDoneUnits >= target) finishRebuild(v);
    }
}

// Picks the operation by its name and returns false for an unknown one. advance() ignores the
// result, so a step that fails is dropped and the following ones still run.
bool JmbControllerModel::runStep(const JmbScenarioStep& s) {
    if (s.action == "unplug") return unplug(s.port);
    if (s.action == "plug") return plug(s.port, s.disk);
    if (s.action == "move") return moveDisk(s.port, s.to);
    if (s.action == "disk-error") return diskError(s.port, s.flags);
    if (s.action == "clear-error") return clearDiskError(s.port);
    if (s.action == "degrade") return degrade(s.raid);
    if (s.action == "rebuild") return startRebuild(s.raid, s.port);
    if (s.action == "finish-rebuild") return finishRebuild(s.raid);
    if (s.action == "create") return createRaid(s.name, s.serial, s.level, s.ports) >= 0;
    if (s.action == "delete") return deleteRaid(s.raid);
    if (s.action == "voltage") return voltageAlarm(s.port, static_cast<uint8_t>(s.flags));
    if (s.action == "restart") {
        forgetWakeUps();
        return true;
    }
    return false;
}

}  // namespace qmv::machine
