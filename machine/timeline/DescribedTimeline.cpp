/*
 * Reads a key's value as a timeline; the fallback serves only an absent key, and a malformed value
 * is refused with the parser's message.
 */
#include "machine/timeline/DescribedTimeline.h"

namespace qmv::machine {

Timeline describedTimeline(const DescriptionSection& section, const std::string& key,
                           const Timeline& fallback) {
    const DescriptionEntry* entry = section.find(key);
    if (entry == nullptr) return fallback;
    std::string error;
    auto timeline = Timeline::parse(entry->value, error);
    if (!timeline) section.fail(*entry, error);
    return *timeline;
}

}  // namespace qmv::machine
