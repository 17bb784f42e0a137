/*
 * Reports changes in the monitor's state as journal lines. After each cycle, every entry of a
 * fixed alarm table is compared with its remembered on/off state, and only the differences are
 * written, gathered into one line for raised and one for cleared alarms. The RAID text is compared
 * with its last value in the same way. Readings come from the captions of the main form, so they
 * match what the window shows.
 */
#include "monitor/program/ServiceJournal.h"

#include "monitor/shell/MainForm.h"
#include "platform/ui/headless/JournalLines.h"

namespace qmv::monitor {

namespace {

namespace bit = alarm_bit;
namespace journal = platform::journal;
using Form = TMainFormDesign;

constexpr auto High = ServiceJournal::Limit::High;
constexpr auto Low = ServiceJournal::Limit::Low;
constexpr auto Disk = ServiceJournal::Limit::Disk;
constexpr int kNoLatch = -1;
constexpr int kNoItem = -1;

// Every alarm of the alarm word. Temperatures and fans are on while their
// latch holds; a voltage is raised on every third sample out of its window,
// so it counts as on from its raise until its reading is back inside (its
// debounce counter at rest); a disk's bit stays set while it is not normal.
constexpr ServiceJournal::Alarm kAlarms[] = {
    {bit::LocalHigh, "Local", &Form::LocalTemperture_Lbl, High, 0, 0},
    {bit::LocalLow, "Local", &Form::LocalTemperture_Lbl, Low, 0, 0},
    {bit::CpuHigh, "CPU", &Form::CPUTemperture_Lbl, High, 1, 1},
    {bit::CpuLow, "CPU", &Form::CPUTemperture_Lbl, Low, 1, 1},
    {bit::SysHigh, "SYS", &Form::SYSTemperture_Lbl, High, 2, 2},
    {bit::SysLow, "SYS", &Form::SYSTemperture_Lbl, Low, 2, 2},
    {bit::Fan1High, "FAN1", &Form::FAN1RPM_Lbl, High, 3, 3},
    {bit::Fan1Low, "FAN1", &Form::FAN1RPM_Lbl, Low, 3, 3},
    {bit::Fan2High, "FAN2", &Form::FAN2RPM_Lbl, High, 4, 4},
    {bit::Fan2Low, "FAN2", &Form::FAN2RPM_Lbl, Low, 4, 4},
    {bit::V33High, "3.3V", &Form::V3_Lbl, High, kNoLatch, 5},
    {bit::V33Low, "3.3V", &Form::V3_Lbl, Low, kNoLatch, 5},
    {bit::V12High, "12V", &Form::V12_Lbl, High, kNoLatch, 6},
    {bit::V12Low, "12V", &Form::V12_Lbl, Low, kNoLatch, 6},
    {bit::VcoreHigh, "VCore", &Form::VCore_Lbl, High, kNoLatch, 7},
    {bit::VcoreLow, "VCore", &Form::VCore_Lbl, Low, kNoLatch, 7},
    {bit::V5High, "5V", &Form::V5_Lbl, High, kNoLatch, 8},
    {bit::V5Low, "5V", &Form::V5_Lbl, Low, kNoLatch, 8},
    {bit::RaidDisk0, "DISK0", nullptr, Disk, kNoLatch, kNoItem},
    {bit::RaidDisk1, "DISK1", nullptr, Disk, kNoLatch, kNoItem},
};
// The table's index is also the index into on_, which has 20 places; a new alarm needs both sizes
// changed.
static_assert(std::size(kAlarms) == 20);

}  // namespace

// Only references are kept, so the stream, form, alarms and settings must outlive the journal.
ServiceJournal::ServiceJournal(std::ostream& out, const TMainFormDesign& form,
                               const AlarmState& alarms, const AppSettings& settings)
    : out_(out), form_(form), alarms_(alarms), settings_(settings) {}

void ServiceJournal::started(const std::string& machineFile, bool simulated) {
    write(journal::kNotice, simulated ? "started on simulated readings (" + machineFile +
                                            "), not the sensors of this computer"
                                      : "started, watching this computer (" + machineFile + ")");
}

void ServiceJournal::stopped() {
    write(journal::kNotice, "stopped");
}

// Latched alarms follow their latch alone. For a voltage, say 3.3V with item 5: its bit turns it
// on; in a later cycle with the bit clear and DebounceCount[5] at 1 it stays on, and at 0 it goes
// off. A count of 1 without an earlier raise does not turn it on, which is why the previous state
// is passed in.
bool ServiceJournal::isOn(const Alarm& alarm, bool wasOn) const {
    if (alarm.latch != kNoLatch) {
        const auto n = static_cast<std::size_t>(alarm.latch);
        return alarm.limit == Limit::High ? alarms_.HighLatch[n] : alarms_.LowLatch[n];
    }
    if (alarms_.bit(alarm.bit)) return true;
    if (alarm.item == kNoItem) return false;
    return wasOn && alarms_.DebounceCount[static_cast<std::size_t>(alarm.item)] > 0;
}

// A CPU high alarm whose label shows "71" becomes "CPU high 71"; a disk has neither limit word nor
// reading and stays "DISK0".
std::string ServiceJournal::describe(const Alarm& alarm) const {
    std::string text = alarm.name;
    if (alarm.limit != Limit::Disk) text += alarm.limit == Limit::High ? " high" : " low";
    if (alarm.shown != nullptr) text += " " + (form_.*alarm.shown)->caption();
    return text;
}

void ServiceJournal::cycleDone() {
    std::string raised;
    std::string cleared;
    for (std::size_t n = 0; n < std::size(kAlarms); ++n) {
        const Alarm& alarm = kAlarms[n];
        const bool on = isOn(alarm, on_[n]);
        // An alarm that merely persists is skipped here, so it gives one line when raised and one
        // when cleared, however many cycles lie between.
        if (on == on_[n]) continue;
        on_[n] = on;
        std::string& list = on ? raised : cleared;
        // The separator goes in only before a second or later entry, as in "CPU high 71, FAN1 low
        // 300".
        list += (list.empty() ? "" : ", ") + describe(alarm);
    }
    if (!raised.empty()) {
        write(journal::kWarning, "alarm: " + raised + " | " + form_.Message_Lbl->caption());
    }
    if (!cleared.empty()) write(journal::kNotice, "alarm cleared: " + cleared);

    const std::string raid = shownRaidStates(form_, settings_);
    // The remembered text starts empty, so the first states shown are written. When the text
    // becomes empty it is stored without a line, and the same states are reported again if they
    // return.
    if (raid != raid_) {
        raid_ = raid;
        if (!raid.empty()) write(journal::kNotice, "RAID: " + raid);
    }
}

void ServiceJournal::write(const char* priority, const std::string& text) {
    // std::endl flushes, so each event leaves the stream at once and does not wait in a buffer.
    out_ << journal::line(priority, text) << std::endl;
}

}  // namespace qmv::monitor
