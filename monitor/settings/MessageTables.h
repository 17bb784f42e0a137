// The language tables every window reads: messages by number (text and the
// font size the popup uses for it) and titles by number.
#pragma once

#include <array>
#include <string>

namespace qmv::monitor {

struct MessageEntry {
    std::string text;
    std::string size;  // font size in points, as text
};

inline constexpr int kMessageCount = 250;
inline constexpr int kTitleCount = 50;

// The title of the monitor's warnings and start-up failures.
inline constexpr int kTitleWarning = 1;

struct LanguageTables {
    std::array<MessageEntry, kMessageCount> MessageTable;
    std::array<std::string, kTitleCount> TitleTable;

    // Message or title N; empty for numbers outside the tables.
    const std::string& message(int n) const;
    const std::string& messageSize(int n) const;
    const std::string& title(int n) const;
};

}  // namespace qmv::monitor
