// What a person reads about one RAID event of a JMB39X controller: the
// debugger's tag and the event's text, naming a disk by its port and a
// volume by its index and readable name, both taken from the two records
// the status diff compared (the volume gone from the one before, the new
// one from the one now).
#pragma once

#include <string>

#include "jmb39x/JmbDiff.h"
#include "jmb39x/JmbRecords.h"

namespace qmv::monitor {

struct JmbEventText {
    const char* tag = nullptr;  // null: the RAID step does not report the event
    std::string text;           // without the "Event -> " of the debugger line
};

JmbEventText describeJmbEvent(const jmb39x::JmbEvent& event,
                              const jmb39x::JmbControllerRecord& before,
                              const jmb39x::JmbControllerRecord& now);

// The disk a finished rebuild (event 4) wrote: the member being rebuilt in
// the record before; the event's own port when that names none.
int jmbRebuiltPort(const jmb39x::JmbEvent& event, const jmb39x::JmbControllerRecord& before);

// "RAID 1 (QMV STRIPE)": the volume's index and its name as a person reads it.
std::string jmbVolumeText(const jmb39x::JmbControllerRecord& record, int index);

}  // namespace qmv::monitor
