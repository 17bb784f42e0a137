/*
 * Runs one RAID cycle for the JMB39X controllers. After a drive-change check, the display pass
 * writes the ports' and volumes' present state into the grid and the summary, then the event pass
 * polls each controller and writes what changed over it. DiskAlarms comes last because it reads
 * the finished cells. Both passes share errorFlags_, which the display pass collects anew and
 * setStatusText uses to hold an error text in its cell.
 */
#include "monitor/raid/JmbRaidStep.h"

#include <algorithm>
#include <cstdio>

#include "monitor/raid/JmbEventTexts.h"
#include "monitor/raid/RaidTexts.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

using namespace jmb39x;

// DiskAlarms reads this same row by its number, so the two must agree.
constexpr int kStatusRow = 1;
constexpr int kCapacityRow = 2;

// Present values of a RAID record.
constexpr uint8_t kRaidPresent = 1;
constexpr uint8_t kRaidSingleDisks = 0x81;  // members shown as single disks

// Upper limit for the member count a record gives, so that loops stay within its members.
constexpr int kMemberSlots = 5;

namespace raid_state = jmb_raid_state;
namespace event = jmb_event;

// The status an event writes into its port's cell.
struct EventCell {
    uint32_t code;
    int message;
};
// Holds the five codes for which handleEvent calls eventCell; a code added to that case needs a
// row here, or its message number is 0.
constexpr EventCell kEventCells[] = {
    {event::DiskNormal, raid_msg::Normal},   {event::Rebuilding, raid_msg::Rebuilding},
    {event::Degraded9, raid_msg::Unplugged}, {event::Degraded10, raid_msg::Unplugged},
    {event::Unplugged, raid_msg::Unplugged},
};
int eventCell(uint32_t code) {
    for (const auto& c : kEventCells) {
        if (c.code == code) return c.message;
    }
    return 0;
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[256];
    // Cuts a text at 255 characters; report formats only the time and controller through it and
    // appends the event text whole.
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// How bad a volume's state is for the summary; 0 leaves RAIDStatus as it is.
int severity(uint8_t state) {
    // The ranks set the order for the summary: a degraded volume, rank 3, hides the progress of
    // one that is rebuilding, rank 2.
    switch (state) {
        case raid_state::Broken:
            return 4;
        case raid_state::Degraded:
        case raid_state::DegradedToo:
            return 3;
        case raid_state::Rebuilding:
            return 2;
        case raid_state::Normal:
            return 1;
        default:
            return 0;
    }
}

std::string capacityText(uint32_t capacity) {
    // A capacity of 16000 gives 512000, shifted to 500, so "500G"; fractions are dropped. The
    // product is made in 64 bits because 32 would overflow from a capacity of 134217728 on.
    return std::to_string((static_cast<uint64_t>(capacity) * 32) >> 10) + "G";
}

}  // namespace

// Keeps references to all its parts but the line sink, so they must outlive the step.
JmbRaidStep::JmbRaidStep(JmbControllers& controllers, TMainFormDesign& form,
                         const LanguageTables& tables, DiskAlarms& alarms, platform::Clock& clock,
                         RaidEventLines lines)
    : controllers_(controllers),
      form_(form),
      tables_(tables),
      alarms_(alarms),
      clock_(clock),
      lines_(std::move(lines)) {}

int JmbRaidStep::scan() {
    // The new count bounds the loops of both passes; at 0, run scans again in the next cycle.
    count_ = controllers_.scanJmbControllers(records_);
    return count_;
}

// The drive-change check comes first: when the drive the controller is
// reached through has gone (it joined a new volume, say), the rescan finds
// the controller's new drive before anything asks the old one, and a
// controller that still cannot be opened is given up for the rest of the
// step after its first failed open.
void JmbRaidStep::run(MonitorCycle& cycle) {
    form_.RAIDStatus->setVisible(true);
    controllers_.startPass();
    if (count_ == 0) {
        // A controller found here is first shown in the next cycle; this one goes straight to the
        // alarms.
        scan();
    } else {
        // The rescan may leave no controller; both passes then loop over nothing and the summary
        // keeps its caption.
        if (controllers_.checkJmbDriveChange()) scan();
        displayPass();
        eventPass();
    }
    alarms_.evaluate(RaidBackend::Jmb, cycle);
}

void JmbRaidStep::setStatus(int port, int message) {
    setStatusText(port, tables_.message(message));
}

void JmbRaidStep::setStatusText(int port, const std::string& text) {
    // The port is checked before it indexes the flags, because callers pass on port numbers from
    // records and events.
    const bool erroring = port >= 0 && port < kJmbPorts && errorFlags_[port] != 0;
    // With flags set, a cell that already shows the error drops a text such as Rebuilding; a cell
    // showing something else is still overwritten.
    if (erroring && text != kDiskErrorText &&
        form_.StringGrid1->cell(port + 1, kStatusRow) == kDiskErrorText)
        return;
    form_.StringGrid1->setCell(port + 1, kStatusRow, text);
}

void JmbRaidStep::displayPass() {
    // Starting from zero lets a port whose error has gone give up its error cell in this pass.
    std::fill(std::begin(errorFlags_), std::end(errorFlags_), 0);
    Summary worst;
    for (int k = 0; k < count_; ++k) {
        JmbRaidRecord raids[kJmbRaids] = {};
        bool raidRead[kJmbRaids] = {};
        for (int p = 0; p < kJmbPorts; ++p) {
            JmbPortRecord port{};
            const bool portRead = controllers_.getJmbPortInfo(k, p, port);
            // Volume p is read along with port p and before showPort, so volume 0 is at hand from
            // the first port on. The index runs over ports, which relies on kJmbRaids being no
            // smaller than kJmbPorts.
            raidRead[p] = controllers_.getJmbRaidInfo(k, p, raids[p]);
            if (!portRead) continue;
            // Set before showPort, whose status writes consult these flags.
            errorFlags_[p] |= port.errorFlags;
            showPort(p, port, raidRead[0] ? &raids[0] : nullptr);
        }
        // Only the volume a port belongs to writes that port's cell.
        for (int v = 0; v < kJmbRaids; ++v) {
            if (raidRead[v]) showVolume(k, v, raids[v], worst);
        }
    }
    showSummary(worst);
}

void JmbRaidStep::showPort(int p, const JmbPortRecord& port, const JmbRaidRecord* raid0) {
    switch (port.diskState) {
        case jmb_disk::None:
            setStatus(p, raid_msg::Unplugged);
            // Clears the capacity of the disk that was there before.
            form_.StringGrid1->setCell(p + 1, kCapacityRow, "");
            break;
        case jmb_disk::Single:
            setStatus(p, raid_msg::SingleDisk);
            form_.StringGrid1->setCell(p + 1, kCapacityRow, capacityText(port.capacity));
            break;
        case jmb_disk::Member:
            form_.StringGrid1->setCell(p + 1, kCapacityRow, capacityText(port.capacity));
            // A member's status is otherwise left to showVolume, which skips volumes with this
            // present value, so the single-disk text has to be written here.
            if (raid0 != nullptr && raid0->present == kRaidSingleDisks) {
                setStatus(p, raid_msg::SingleDisk);
                form_.RAIDStatus->setCaption(tables_.message(raid_msg::SingleDisk));
            }
            break;
        default:
            break;
    }
}

void JmbRaidStep::showVolume(int k, int v, const JmbRaidRecord& raid, Summary& worst) {
    if (raid.present != kRaidPresent) return;
    const int members = std::min<int>(raid.memberCount, kMemberSlots);
    switch (raid.state) {
        case raid_state::Rebuilding:
            // Only the disk being rebuilt gets the text; the other members keep the cells they
            // have.
            if (raid.rebuildingMember < members) {
                setStatus(raid.members[raid.rebuildingMember].port, raid_msg::Rebuilding);
            }
            break;
        case raid_state::Normal:
            for (int m = 0; m < members; ++m) {
                if (raid.members[m].port < kJmbPorts)
                    setStatus(raid.members[m].port, raid_msg::Normal);
            }
            break;
        // A degraded or broken volume changes only the summary here; its disks' cells come from
        // showPort and the events.
        default:
            break;
    }
    // Only a higher rank replaces the choice, so of two rebuilding volumes the first one found
    // gives the percentage.
    if (severity(raid.state) > worst.severity) worst = {severity(raid.state), k, v, raid.state};
}

// The worst state of all volumes: one healthy volume does not hide another.
void JmbRaidStep::showSummary(const Summary& worst) {
    // With no ranked volume the caption stays, including the single-disk text showPort may have
    // set.
    if (worst.severity == 0) return;
    const std::string prefix = tables_.message(raid_msg::StatePrefix);
    auto showState = [&](int message) {
        form_.RAIDStatus->setCaption(
            format("%s %s", prefix.c_str(), tables_.message(message).c_str()));
    };
    switch (worst.state) {
        case raid_state::Rebuilding: {
            const uint32_t percent =
                controllers_.getJmbRebuildPercent(worst.controller, worst.volume);
            form_.RAIDStatus->setCaption(format("%s %d%%",
                                                tables_.message(raid_msg::RebuildPrefix).c_str(),
                                                static_cast<int>(percent)));
            break;
        }
        case raid_state::Broken:
            showState(raid_msg::StateBroken);
            break;
        case raid_state::Normal:
            showState(raid_msg::Normal);
            break;
        // Only the two degraded states get here, since states of rank 0 never enter the summary.
        default:
            showState(raid_msg::StateDegraded);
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
        JmbControllerRecord before{};
        JmbControllerRecord now{};
        // Gives the list of events and the two records compared, which describeJmbEvent needs for
        // names that exist in only one of them.
        diffJmbStatus(controllers_, k, kind, detail, events, count, &before, &now);
        for (int i = 0; i < count; ++i) handleEvent(events[i], i == 0, before, now);
    }
}

void JmbRaidStep::report(int controller, const char* tag, const std::string& text) {
    platform::outputDebugString(tag);
    platform::outputDebugString("Event -> " + text);
    // Without a sink the event goes to the debugger alone and the clock is not read.
    if (!lines_) return;
    const platform::LocalTime t = clock_.localTime();
    lines_(format("%02d:%02d:%02d RAID controller %d: ", t.hour, t.minute, t.second, controller) +
           text);
}

// Events 18 and 20 come once for every disk of the volume: only the first
// of a list is handled. Event 19 (a disk joins a volume) changes no cell;
// its line says which disk went where.
void JmbRaidStep::handleEvent(const JmbEvent& e, bool firstOfList,
                              const JmbControllerRecord& before, const JmbControllerRecord& now) {
    const int port = e.port;
    const JmbEventText said = describeJmbEvent(e, before, now);
    switch (e.code) {
        case event::DiskNormal:
        case event::Rebuilding:
        case event::Degraded9:
        case event::Degraded10:
        case event::Unplugged:
            report(e.controller, said.tag, said.text);
            setStatus(port, eventCell(e.code));
            break;
        case event::RebuildDone:
            report(e.controller, said.tag, said.text);
            // Uses the same lookup as the event's text, so the line and the cell mean the same
            // disk even when the event carries another port.
            setStatus(jmbRebuiltPort(e, before), raid_msg::Normal);
            break;
        case event::Plugged:
            report(e.controller, said.tag, said.text);
            break;
        case event::DiskError: {
            JmbPortRecord record{};
            // The event counts only if the port itself still reports error flags; otherwise
            // neither cell nor line is written.
            if (controllers_.getJmbPortInfo(e.controller, port, record) && record.errorFlags != 0) {
                // Added to the flags so that a later event of this pass cannot overwrite the error
                // text.
                if (port < kJmbPorts) errorFlags_[port] |= record.errorFlags;
                setStatusText(port, kDiskErrorText);
                report(e.controller, said.tag, said.text);
            }
            break;
        }
        case event::Other19:
            report(e.controller, said.tag, said.text);
            break;
        case event::Owner:
        case event::Deleted:
            if (firstOfList) report(e.controller, said.tag, said.text);
            break;
        default:
            break;
    }
}

}  // namespace qmv::monitor
