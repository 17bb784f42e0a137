// The HTML report of an alarm mail: the raised events in bit order, then
// every reading as the main window shows it, then the RAID state.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/forms/MainFormDesign.h"
#include "monitor/settings/MessageTables.h"

namespace qmv::monitor {

struct ReportContext {
    const LanguageTables& tables;
    std::string computerName;
    // RAID monitoring on, a RAID backend chosen and its system opened.
    bool raidLines = false;
};

// The body text, built from the main window's value labels and the RAID
// grid's first row.
std::string buildAlarmReport(const TMainFormDesign& form, std::uint32_t alarmWord,
                             const ReportContext& context);

}  // namespace qmv::monitor
