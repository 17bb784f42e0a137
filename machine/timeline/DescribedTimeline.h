// A timeline written as a key of a machine description section.
#pragma once

#include <string>

#include "machine/description/MachineDescription.h"
#include "machine/timeline/Timeline.h"

namespace qmv::machine {

// The key's timeline, or fallback when the key is absent; a timeline that
// does not parse is refused with the file, line and key.
Timeline describedTimeline(const DescriptionSection& section, const std::string& key,
                           const Timeline& fallback);

}  // namespace qmv::machine
