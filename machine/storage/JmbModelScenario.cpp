// Things that happen to the disks and volumes behind the controller, with
// the event bits the firmware raises for each: e0 a disk came or went (bit
// per port), e2 a disk reports an error (bit per port), e4 a volume
// changed (bit per volume), e5 a rebuild started (bit per volume), e9 bit
// 0x40 the hardware monitor saw a voltage outside its limits.
#include <algorithm>

#include "machine/storage/JmbModel.h"

namespace qmv::machine {

namespace {
bool validPort(int port) {
    return port >= 0 && port < kJmbPorts;
}
bool validRaid(int raid) {
    return raid >= 0 && raid < kJmbRaids;
}
constexpr uint8_t kVoltageAlarmBit = 0x40;
}  // namespace

bool JmbControllerModel::unplug(int port) {
    if (!validPort(port) || !ports_[port]) return false;
    shelf_.push_back(std::move(ports_[port]));
    raiseDiskEvent(port);
    for (int v = 0; v < kJmbRaids; ++v) {
        if (!raids_[v].present) continue;
        for (auto& m : raids_[v].members) {
            if (m.port != port) continue;
            // The member drops out: plugged back, the disk rejoins only
            // through a rebuild.
            m.port = -1;
            raiseRaidEvent(v);
            refreshState(v);
        }
    }
    return true;
}

bool JmbControllerModel::plug(int port, std::shared_ptr<ImageDisk> disk) {
    if (!validPort(port) || ports_[port] || disk == nullptr) return false;
    for (const auto& p : ports_) {
        if (p && p->medium == disk) return false;
    }
    // A disk seen before brings back the RAID segments recorded on it; it
    // does not rejoin its volume until a rebuild takes it in.
    auto kept = std::find_if(shelf_.begin(), shelf_.end(),
                             [&](const auto& d) { return d->medium == disk; });
    if (kept != shelf_.end()) {
        ports_[port] = std::move(*kept);
        shelf_.erase(kept);
    } else {
        ports_[port] = std::make_unique<JmbDisk>();
        ports_[port]->medium = std::move(disk);
    }
    raiseDiskEvent(port);
    return true;
}

bool JmbControllerModel::moveDisk(int from, int to) {
    if (!validPort(from) || !validPort(to) || !ports_[from] || ports_[to]) return false;
    ports_[to] = std::move(ports_[from]);
    for (auto& r : raids_) {
        for (auto& m : r.members) {
            if (r.present && m.port == from) m.port = to;
        }
    }
    raiseDiskEvent(from);
    raiseDiskEvent(to);
    return true;
}

bool JmbControllerModel::diskError(int port, uint16_t flags) {
    if (!validPort(port) || !ports_[port]) return false;
    ports_[port]->errorFlags |= flags & 0x3FFF;
    events_[2] |= static_cast<uint8_t>(1u << port);
    return true;
}

bool JmbControllerModel::clearDiskError(int port) {
    if (!validPort(port) || !ports_[port]) return false;
    ports_[port]->errorFlags = 0;
    return true;
}

bool JmbControllerModel::degrade(int raid) {
    if (!validRaid(raid)) return false;
    auto& r = raids_[raid];
    if (!r.present || r.members.size() < 2 || r.state != jmb_state::Normal) return false;
    // The last member drops out; its disk stays on the port, still carrying
    // the volume's record.
    r.members.back().port = -1;
    refreshState(raid);
    return true;
}

bool JmbControllerModel::startRebuild(int raid, int port) {
    if (!validRaid(raid) || !validPort(port) || !ports_[port]) return false;
    auto& r = raids_[raid];
    if (!r.present || r.state != jmb_state::Degraded) return false;
    auto slot = std::find_if(r.members.begin(), r.members.end(),
                             [&](const JmbMember& m) { return m.port < 0 || !ports_[m.port]; });
    if (slot == r.members.end()) return false;
    JmbDisk& d = *ports_[port];
    int segment = -1;
    for (int g = 0; g < d.segments(); ++g) {
        if (d.raidName[g] == r.name && d.raidSerial[g] == r.serial) segment = g;
    }
    if (segment < 0) {
        if (d.segments() != 0) return false;
        segment = 0;
        d.raidName[0] = r.name;
        d.raidSerial[0] = r.serial;
    }
    int oldRaid = -1;
    int oldSlot = -1;
    if (memberSlot(port, oldRaid, oldSlot)) return false;
    *slot = JmbMember{port, segment};
    r.state = jmb_state::Rebuilding;
    r.rebuildingMember = static_cast<uint8_t>(slot - r.members.begin());
    r.rebuildStartMs = now();
    r.rebuildDoneUnits = 0;
    raiseRaidEvent(raid);
    events_[5] |= static_cast<uint8_t>(1u << raid);
    return true;
}

bool JmbControllerModel::finishRebuild(int raid) {
    if (!validRaid(raid)) return false;
    auto& r = raids_[raid];
    if (!r.present || r.state != jmb_state::Rebuilding) return false;
    r.state = jmb_state::Normal;
    r.rebuildingMember = kJmbNoSlot;
    r.rebuildDoneUnits = memberUnits(raid);
    raiseRaidEvent(raid);
    refreshState(raid);
    return true;
}

int JmbControllerModel::createRaid(const std::string& name, const std::string& serial,
                                   uint8_t level, const std::vector<int>& ports) {
    auto freeSlot =
        std::find_if(raids_.begin(), raids_.end(), [](const JmbRaid& r) { return !r.present; });
    if (freeSlot == raids_.end() || ports.empty() || ports.size() > kJmbPorts || name.empty())
        return -1;
    for (int p : ports) {
        if (!validPort(p) || !ports_[p] || ports_[p]->segments() != 0) return -1;
        if (std::count(ports.begin(), ports.end(), p) != 1) return -1;
    }
    JmbRaid& r = *freeSlot;
    r = JmbRaid{};
    r.present = true;
    r.name = name;
    r.serial = serial;
    r.level = level;
    for (int p : ports) {
        r.members.push_back({p, 0});
        ports_[p]->raidName[0] = name;
        ports_[p]->raidSerial[0] = serial;
    }
    const int index = static_cast<int>(freeSlot - raids_.begin());
    raiseRaidEvent(index);
    return index;
}

bool JmbControllerModel::deleteRaid(int raid) {
    if (!validRaid(raid) || !raids_[raid].present) return false;
    JmbRaid& r = raids_[raid];
    for (auto& d : ports_) {
        if (!d) continue;
        for (int g = d->segments() - 1; g >= 0; --g) {
            if (d->raidName[g] != r.name || d->raidSerial[g] != r.serial) continue;
            if (g == 0) {  // the second segment becomes the first
                d->raidName[0] = d->raidName[1];
                d->raidSerial[0] = d->raidSerial[1];
            }
            d->raidName[1].clear();
            d->raidSerial[1].clear();
        }
    }
    r = JmbRaid{};
    raiseRaidEvent(raid);
    return true;
}

bool JmbControllerModel::voltageAlarm(int voltage, uint8_t raw) {
    if (voltage < 0 || voltage > 2) return false;
    settings_.hw.voltages[voltage][2] = raw;
    events_[9] |= kVoltageAlarmBit;
    return true;
}

}  // namespace qmv::machine
