/*
 * Turns the status cells of the RAID grid into disk alarms. For each disk, a healthy cell clears
 * its record and alarm bit; another non-empty cell sets the bit, is matched against the state
 * texts, and fires the alarm channels if the state differs from the one last reported. The cells
 * are the input, so the grid must be filled before evaluate is called. Records are kept per
 * backend and disk from one cycle to the next.
 */
#include "monitor/raid/DiskAlarms.h"

#include "monitor/engine/MonitorItems.h"
#include "monitor/raid/RaidTexts.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

// Cell texts by state 1 to 8; state 5 differs between the backends.
constexpr int kStateCellMessages[kLastDiskState + 1] = {
    0,
    raid_msg::NewDrive,
    raid_msg::Rebuilding,
    raid_msg::VerifyingRebuild,
    raid_msg::Unplugged,
    raid_msg::WrongSlot,
    raid_msg::Mismatch,
    raid_msg::Busted,
    raid_msg::OtherStatus,
};
constexpr int kErrorState = 5;
constexpr int kHealthyCells[] = {raid_msg::Normal, raid_msg::SingleDisk, raid_msg::PluggedInAgain};

// Back to normal from this reported state hides the popup.
int popupHiddenFrom(RaidBackend backend) {
    // State 3 is the rebuild being verified, state 2 the rebuild itself; a return to normal from
    // another state, such as 4, leaves the popup alone.
    return backend == RaidBackend::SteelVine ? 3 : 2;
}

}  // namespace

DiskAlarms::DiskAlarms(TMainFormDesign& form, const LanguageTables& tables)
    : form_(form), tables_(tables) {}

// Normal, and the cells that say something true of a disk that is not an
// alarm: a single disk, a disk of the box plugged in again and working.
bool DiskAlarms::isHealthy(const std::string& cell) const {
    for (int message : kHealthyCells) {
        if (cell == tables_.message(message)) return true;
    }
    return false;
}

std::string DiskAlarms::cellText(RaidBackend backend, int state) const {
    // Must be the very text JmbRaidStep writes into the cell, since evaluateDisk finds the state
    // by comparing strings.
    if (state == kErrorState && backend == RaidBackend::Jmb) return kDiskErrorText;
    return tables_.message(kStateCellMessages[state]);
}

void DiskAlarms::evaluate(RaidBackend backend, MonitorCycle& cycle) {
    for (int disk = 0; disk < kRaidDisks; ++disk) evaluateDisk(backend, disk, cycle);
}

void DiskAlarms::evaluateDisk(RaidBackend backend, int disk, MonitorCycle& cycle) {
    const std::string cell = form_.StringGrid1->cell(disk + 1, 1);
    DiskAlarmState& s = states_[index(backend)][static_cast<std::size_t>(disk)];
    AlarmState& alarms = cycle.alarms();
    const int bit = disk == 0 ? alarm_bit::RaidDisk0 : alarm_bit::RaidDisk1;
    // An empty cell tells nothing, so the record and the alarm bit stay as the last cycle left
    // them.
    if (cell.empty()) return;

    if (isHealthy(cell)) {
        // Must come before the reset below, which wipes the reported state it tests.
        if (s.reported == popupHiddenFrom(backend)) cycle.hidePopup();
        s = {};
        alarms.clearBit(bit);
        return;
    }

    alarms.setBit(bit);
    setFontColor(*form_.Message_Lbl, platform::colors::Red);
    const int base = disk == 0 ? raid_msg::Disk0StateBase : raid_msg::Disk1StateBase;
    for (int state = 1; state <= kLastDiskState; ++state) {
        // A text that matches no state keeps the earlier current state, so the bit is set but the
        // channels stay quiet.
        if (cell != cellText(backend, state)) continue;
        s.current = state;
        form_.Message_Lbl->setCaption(tables_.message(base + state));
        platform::outputDebugString(tables_.message(base + state));
    }
    // A disk that stays at state 4 fires once; a change to 2 fires again.
    if (s.current != s.reported) {
        s.reported = s.current;
        const bool steelVine = backend == RaidBackend::SteelVine;
        cycle.fireAlarmChannels(tables_.messageSize(base + s.current),
                                {.setPopupFontSize = steelVine, .blink = steelVine});
    }
    alarms.AlarmRaised = true;
}

}  // namespace qmv::monitor
