// After every monitor cycle: the main window's readings, the alarm word and
// the RAID disks' states, taken as the cycle left them, written to the
// metrics file.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "monitor/engine/AlarmState.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/metrics/MetricsFile.h"
#include "monitor/metrics/MetricsSnapshot.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/startup/ProcessState.h"
#include "platform/clock/Clock.h"

namespace qmv::monitor {

// Fills the disks' states and returns true while the RAID disks are watched.
using DiskStateSource = std::function<bool(std::array<int, kRaidDisks>& states)>;

class MetricsExport {
  public:
    MetricsExport(std::filesystem::path file, const TMainFormDesign& form,
                  const AppSettings& settings, const ProcessState& state, const AlarmState& alarms,
                  const platform::Clock& clock, DiskStateSource disks = {});

    // Takes the snapshot and writes it; a failure leaves the monitor alone.
    void cycleDone();

    // The snapshot of the state now.
    void take(MetricsSnapshot& snapshot) const;

  private:
    const TMainFormDesign& form_;
    const AppSettings& settings_;
    const ProcessState& state_;
    const AlarmState& alarms_;
    const platform::Clock& clock_;
    DiskStateSource disks_;
    MetricsFile file_;
    // Kept between cycles so that a cycle allocates nothing new.
    MetricsSnapshot snapshot_;
    std::string text_;
};

}  // namespace qmv::monitor
