/*
 * Tries every entry's value as a timeline, whatever its key, and picks out the live ones. Values
 * that do not parse are passed over and their error text is dropped.
 */
#include "machine/timeline/LiveReadings.h"

#include "machine/timeline/Timeline.h"

namespace qmv::machine {

bool readsThisComputer(const MachineDescription& description) {
    for (const auto& section : description.sections) {
        for (const auto& entry : section.entries) {
            std::string error;
            const auto timeline = Timeline::parse(entry.value, error);
            if (timeline && timeline->live()) return true;
        }
    }
    return false;
}

std::string liveReadingsWithoutValue(const MachineDescription& description) {
    std::string listing;
    for (const auto& section : description.sections) {
        std::string keys;
        for (const auto& entry : section.entries) {
            std::string error;
            const auto timeline = Timeline::parse(entry.value, error);
            // Only the value at moment 0 is looked at.
            if (timeline && timeline->live() && !Timeline::hasValue(timeline->at(0))) {
                keys += (keys.empty() ? "" : ", ") + entry.key;
            }
        }
        // Keys are gathered per section first, so a section with nothing to report leaves no empty
        // heading or separator.
        if (keys.empty()) continue;
        listing += (listing.empty() ? "[" : "; [") + section.name + "] " + keys;
    }
    return listing;
}

}  // namespace qmv::machine
