// One line of a data log file read back: its moment, the eight readings as
// they were shown and the message. The date and time separators are whatever
// the writer's locale gave ("2012/03/05", "2012-03-05", "2012.03.05").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/history/Readings.h"

namespace qmv::monitor::history {

// Seconds since 1970-01-01 00:00 of the wall-clock time the line was written
// at, taken as if it were UTC: the log keeps no time zone.
using LocalSeconds = std::int64_t;

enum class CellState : std::uint8_t {
    Value,   // a number
    Failed,  // "Err": the reading failed, a gap
    Absent,  // "--": the board has no such reading
};

struct Cell {
    CellState state = CellState::Absent;
    double value = 0;
};

struct LogRow {
    LocalSeconds time = 0;
    std::array<Cell, kReadingCount> cells{};
    std::string message;
};

// The line without its end; nullopt for a heading, a broken or a foreign line.
std::optional<LogRow> parseLogRow(std::string_view line);

// Seconds of a calendar moment; nullopt when it is no real date and time.
std::optional<LocalSeconds> localSeconds(int year, int month, int day, int hour, int minute,
                                         int second);

}  // namespace qmv::monitor::history
