#include "monitor/raid/JmbRaidStep.h"

#include <cstdio>
#include <cstring>

#include "monitor/raid/RaidTexts.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

using namespace jmb39x;

constexpr int kStatusRow = 1;
constexpr int kCapacityRow = 2;

// Present values of a RAID record.
constexpr uint8_t kRaidPresent = 1;
constexpr uint8_t kRaidSingleDisks = 0x81;  // members shown as single disks

namespace raid_state = jmb_raid_state;
namespace event = jmb_event;

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// The tag, then the message: what every handled event tells the debugger.
void trace(const char* tag, const std::string& message) {
    platform::outputDebugString(tag);
    platform::outputDebugString(message);
}

std::string capacityText(uint32_t capacity) {
    return std::to_string((static_cast<uint64_t>(capacity) * 32) >> 10) + "G";
}

template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

JmbRaidStep::JmbRaidStep(JmbControllers& controllers, TMainFormDesign& form,
                         const LanguageTables& tables, DiskAlarms& alarms)
    : controllers_(controllers), form_(form), tables_(tables), alarms_(alarms) {}

int JmbRaidStep::scan() {
    count_ = controllers_.scanJmbControllers(records_);
    return count_;
}

void JmbRaidStep::run(MonitorCycle& cycle) {
    form_.RAIDStatus->setVisible(true);
    if (count_ == 0) {
        scan();
    } else {
        displayPass();
        if (controllers_.checkJmbDriveChange()) scan();
        eventPass();
    }
    alarms_.evaluate(RaidBackend::Jmb, cycle);
}

void JmbRaidStep::setStatus(int port, int message) {
    setStatusText(port, tables_.message(message));
}

void JmbRaidStep::setStatusText(int port, const std::string& text) {
    form_.StringGrid1->setCell(port + 1, kStatusRow, text);
}

void JmbRaidStep::displayPass() {
    for (int k = 0; k < count_; ++k) {
        JmbRaidRecord raid0{};
        bool raid0Read = false;
        for (int p = 0; p < kJmbPorts; ++p) {
            JmbRaidRecord raid{};
            const bool raidRead = controllers_.getJmbRaidInfo(k, p, raid);
            if (p == 0) {
                raid0 = raid;
                raid0Read = raidRead;
            }
            showPort(k, p, raid0Read ? &raid0 : nullptr);
            if (raidRead) showRaid(k, p, raid);
        }
    }
}

void JmbRaidStep::showPort(int k, int p, const JmbRaidRecord* raid0) {
    JmbPortRecord port{};
    if (!controllers_.getJmbPortInfo(k, p, port)) return;
    switch (port.diskState) {
        case jmb_disk::None:
            setStatus(p, raid_msg::Unplugged);
            form_.StringGrid1->setCell(p + 1, kCapacityRow, "");
            break;
        case jmb_disk::Single:
            setStatus(p, raid_msg::SingleDisk);
            form_.StringGrid1->setCell(p + 1, kCapacityRow, capacityText(port.capacity));
            break;
        case jmb_disk::Member:
            form_.StringGrid1->setCell(p + 1, kCapacityRow, capacityText(port.capacity));
            if (raid0 != nullptr && raid0->present == kRaidSingleDisks) {
                setStatus(p, raid_msg::SingleDisk);
                form_.RAIDStatus->setCaption(tables_.message(raid_msg::SingleDisk));
            }
            break;
        default:
            break;
    }
}

void JmbRaidStep::showRaid(int k, int p, const JmbRaidRecord& raid) {
    if (raid.present != kRaidPresent) return;
    const std::string prefix = tables_.message(raid_msg::StatePrefix);
    auto showState = [&](int message) {
        form_.RAIDStatus->setCaption(
            format("%s %s", prefix.c_str(), tables_.message(message).c_str()));
    };
    switch (raid.state) {
        case raid_state::Rebuilding: {
            const uint32_t percent = controllers_.getJmbRebuildPercent(k, p);
            form_.RAIDStatus->setCaption(format("%s %d%%",
                                                tables_.message(raid_msg::RebuildPrefix).c_str(),
                                                static_cast<int>(percent)));
            if (raid.rebuildingMember < 5) {
                setStatus(raid.members[raid.rebuildingMember].port, raid_msg::Rebuilding);
            }
            break;
        }
        case raid_state::Broken:
            showState(raid_msg::StateBroken);
            break;
        case raid_state::Degraded:
        case raid_state::DegradedToo:
            showState(raid_msg::StateDegraded);
            break;
        case raid_state::Normal:
            showState(raid_msg::Normal);
            setStatus(0, raid_msg::Normal);
            setStatus(1, raid_msg::Normal);
            break;
        default:
            break;
    }
}

void JmbRaidStep::eventPass() {
    for (int k = 0; k < count_; ++k) {
        uint8_t kind = 0;
        uint8_t detail = 0;
        JmbHwMonitor monitor{};
        if (!controllers_.pollJmbEvents(k, kind, detail, monitor)) continue;
        JmbEventList events;
        int count = 0;
        diffJmbStatus(controllers_, k, kind, detail, events, count);
        for (int i = 0; i < count; ++i) handleEvent(events[i], i == 0);
    }
}

void JmbRaidStep::handleEvent(const JmbEvent& e, bool firstOfList) {
    const int port = e.port;
    const int raid = e.raid;
    switch (e.code) {
        case event::DiskNormal:
            trace("RAIDSTATE_NORMAL_PLUGIN ", format("Event -> Disk %d is Normal", port));
            setStatus(port, raid_msg::Normal);
            break;
        case event::RebuildDone:
            trace("RAIDSTATE_NORMAL_FROM_REBUILDING",
                  format("Event -> RAID %d Disk %d rebuilding done", raid, port));
            setStatus(port, raid_msg::Normal);
            break;
        case event::Degraded9:
        case event::Degraded10:
            trace("RAIDSTATE_DEGRADE_UNPLUGGED",
                  format("Event -> RAID %d Disk %d is degrade", raid, port));
            setStatus(port, raid_msg::Unplugged);
            break;
        case event::Rebuilding:
            trace("RAIDSTATE_REBUILDING_PLUGIN",
                  format("Event -> RAID %d Disk %d is rebuilding now", raid, port));
            setStatus(port, raid_msg::Rebuilding);
            break;
        case event::Plugged:
            trace("DISKSTATE_PLUGIN", format("Event -> Disk %d is plug in", port));
            break;
        case event::Unplugged:
            trace("DISKSTATE_UNPLUGGED", format("Event -> Disk %d is unplugged", port));
            setStatus(port, raid_msg::Unplugged);
            break;
        case event::DiskError: {
            JmbPortRecord record{};
            if (controllers_.getJmbPortInfo(e.controller, port, record) && record.errorFlags != 0) {
                setStatusText(port, kDiskErrorText);
                trace("DISKSTATE_ERROR", format("Event -> Disk %d is error", port));
            }
            break;
        }
        case event::Owner: {
            if (!firstOfList) break;
            JmbRaidRecord record{};
            std::string name;
            if (controllers_.getJmbRaidInfo(e.controller, raid - 1, record)) {
                name = fieldText(record.name);
            }
            trace("DISKSTATE_RAIDOWNERCHANGE",
                  format("Event -> RAID %d (%s) is created", raid - 1, name.c_str()));
            break;
        }
        case event::Deleted:
            if (!firstOfList) break;
            trace("DISKSTATE_RAIDTONONRAID", format("Event -> RAID %d is deleted", raid - 1));
            break;
        default:
            break;
    }
}

}  // namespace qmv::monitor
