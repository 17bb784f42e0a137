// Lines for the journal. A program the service manager runs writes to
// standard error; a line that starts with "<N>" is stored at priority N
// (sd-daemon(3)), a line without one at the unit's default.
#pragma once

#include <string>

namespace qmv::platform::journal {

inline constexpr char kError[] = "<3>";
inline constexpr char kWarning[] = "<4>";
inline constexpr char kNotice[] = "<5>";
inline constexpr char kInfo[] = "<6>";

// One journal line: the priority, then the text with its line breaks made
// blanks (a break would start a line of the default priority).
inline std::string line(const char* priority, std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return priority + text;
}

}  // namespace qmv::platform::journal
