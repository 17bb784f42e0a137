/*
 * Parses moments and values into a list of changes in milliseconds and finds the value in force at
 * a moment. parse refuses moments that do not rise, which lets at stop at the first later one.
 */
#include "machine/storagebox/Schedule.h"

#include <charconv>
#include <sstream>

namespace qmv::machine {

Schedule Schedule::parse(const DescriptionSection& section, const std::string& key,
                         const std::string& fallback) {
    const DescriptionEntry* entry = section.find(key);
    if (entry == nullptr) return Schedule(fallback);
    Schedule schedule;
    std::istringstream words(entry->value);
    for (std::string word; words >> word;) {
        const size_t colon = word.find(':');
        int64_t seconds = -1;
        if (colon != std::string::npos) {
            auto [end, ec] = std::from_chars(word.data(), word.data() + colon, seconds);
            if (ec != std::errc{} || end != word.data() + colon) seconds = -1;
        }
        // Starting from -1 lets the first moment be 0. "0:Normal 60:Failed" gives changes at 0 and
        // 60000 ms; a second "60:" would be refused.
        const int64_t last = schedule.changes_.empty() ? -1 : schedule.changes_.back().first;
        if (seconds < 0 || colon + 1 >= word.size() || seconds * 1000 <= last ||
            (schedule.changes_.empty() && seconds != 0)) {
            section.fail(*entry,
                         "'" + word + "' is not SECONDS:VALUE after the one before (from 0)");
        }
        schedule.changes_.push_back({seconds * 1000, word.substr(colon + 1)});
    }
    if (schedule.changes_.empty()) section.fail(*entry, "needs at least 0:VALUE");
    return schedule;
}

// Gives an empty text before the first change or without any; the static keeps that reference
// valid.
const std::string& Schedule::at(int64_t ms) const {
    static const std::string none;
    const std::string* value = &none;
    for (const auto& [from, v] : changes_) {
        if (from > ms) break;
        value = &v;
    }
    return *value;
}

}  // namespace qmv::machine
