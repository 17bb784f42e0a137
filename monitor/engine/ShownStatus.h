// A reading's status as its label shows it: a value, "--" for a reading the
// chip or the computer does not have, "Err" for a sensor that failed. The
// cycle writes these captions; evaluation, the metrics file and the alarm
// mail read the status back from the caption, so what is shown is what counts.
#pragma once

#include <cstdint>
#include <string_view>

namespace qmv::monitor {

enum class ShownStatus : std::uint8_t { Ok, Absent, Failed };

inline constexpr const char kAbsentCaption[] = "--";
inline constexpr const char kFailedCaption[] = "Err";

// An empty caption (nothing shown yet) counts as absent.
inline ShownStatus shownStatus(std::string_view caption) {
    if (caption.empty() || caption == kAbsentCaption) return ShownStatus::Absent;
    if (caption == kFailedCaption) return ShownStatus::Failed;
    return ShownStatus::Ok;
}

}  // namespace qmv::monitor
