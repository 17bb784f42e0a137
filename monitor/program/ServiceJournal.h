// What the monitor tells the journal when the user unit runs it: events, not
// a line per cycle. The start (and whether the readings are this computer's
// or simulated), each alarm as it is raised (warning priority) and as it
// clears, each change of the RAID disks' states, and the stop. Message boxes
// reach the journal through the window system without windows.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "monitor/engine/AlarmState.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/settings/AppSettings.h"

namespace qmv::monitor {

class ServiceJournal {
  public:
    ServiceJournal(std::ostream& out, const TMainFormDesign& form, const AlarmState& alarms,
                   const AppSettings& settings);

    void started(const std::string& machineFile, bool simulated);
    // After each cycle: the alarms raised and cleared since the last one,
    // and the RAID states when they changed.
    void cycleDone();
    void stopped();

    // An alarm, high or low, for an item, or a RAID disk's.
    enum class Limit { High, Low, Disk };
    struct Alarm {
        int bit;
        const char* name;                          // as the cycle line names the item
        platform::Label* TMainFormDesign::*shown;  // its reading; null for a disk
        Limit limit;
        int latch;  // temperatures and fans; -1 otherwise
        int item;   // its debounce counter; -1 for a disk
    };

  private:
    bool isOn(const Alarm& alarm, bool wasOn) const;
    std::string describe(const Alarm& alarm) const;
    void write(const char* priority, const std::string& text);

    std::ostream& out_;
    const TMainFormDesign& form_;
    const AlarmState& alarms_;
    const AppSettings& settings_;
    std::array<bool, 20> on_{};
    std::string raid_;
};

}  // namespace qmv::monitor
