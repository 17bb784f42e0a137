/*
 * Turns one text line of a data log into a LogRow, and gives up with nullopt at the first part
 * that does not fit. The line is cut at its commas; the first two fields pass through threeNumbers
 * and localSeconds to give the time, the next eight through parseCell, and what is left is the
 * message. The fields are views into the caller's line, so nothing is copied until the message is
 * stored in the row.
 */
#include "monitor/history/LogRow.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <vector>

namespace qmv::monitor::history {

namespace {

constexpr char kFieldSeparator = ',';
constexpr std::string_view kFailedText = "Err";
constexpr std::string_view kAbsentText = "--";
constexpr std::size_t kDateField = 0;
constexpr std::size_t kTimeField = 1;
constexpr std::size_t kFirstReadingField = 2;
// 2 + 8 = 10, so a line needs at least ten fields, 0 to 9; the message after them may be missing.
constexpr std::size_t kMessageField = kFirstReadingField + kReadingCount;

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Never returns an empty list: an empty line gives one empty field, and a comma at the end adds an
// empty last one.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(kFieldSeparator, start);
        if (at == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

// Three numbers with any separator between them that holds no digit, as a
// locale writes "yyyy/mm/dd" or "hh:nn:ss"; each number at most maxDigits[i] long.
bool threeNumbers(std::string_view text, const int (&maxDigits)[3], int (&out)[3]) {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            const std::size_t sepStart = at;
            while (at < text.size() && !isDigit(text[at])) ++at;
            // The loop before took the whole run of digits, so no separator here means the text
            // has ended early, as in "2012/03".
            if (at == sepStart) return false;
        }
        const std::size_t start = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        const auto length = static_cast<int>(at - start);
        // At most four digits reach from_chars, which fits an int, so its result needs no check.
        if (length == 0 || length > maxDigits[i]) return false;
        std::from_chars(text.data() + start, text.data() + at, out[i]);
    }
    // Text after the third number refuses the whole, as in "12:30:05 PM".
    return at == text.size();
}

std::optional<Cell> parseCell(std::string_view text) {
    if (text == kFailedText) return Cell{CellState::Failed, 0};
    if (text == kAbsentText) return Cell{CellState::Absent, 0};
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    // The number must fill the field: "12.5x" stops at the x and is refused.
    if (text.empty() || ec != std::errc{} || stop != end) return std::nullopt;
    return Cell{CellState::Value, value};
}

}  // namespace

std::optional<LocalSeconds> localSeconds(int year, int month, int day, int hour, int minute,
                                         int second) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year},
                              std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // The calendar types accept any numbers when built; ok() is what refuses month 13 or 30
    // February.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const auto days = sys_days{date}.time_since_epoch().count();
    // 1970-01-02 01:00:05 gives 1 * 86400 + 3600 + 0 + 5 = 90005. The cast comes before the
    // multiplication so that the product is formed in 64 bits.
    return static_cast<LocalSeconds>(days) * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<LogRow> parseLogRow(std::string_view line) {
    // A line cut at the line feed of a CR LF pair still ends in the carriage return, which would
    // spoil the last reading or stay in the message.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> fields = splitFields(line);
    if (fields.size() < kMessageField) return std::nullopt;

    int date[3] = {};
    int time[3] = {};
    if (!threeNumbers(fields[kDateField], {4, 2, 2}, date)) return std::nullopt;
    if (!threeNumbers(fields[kTimeField], {2, 2, 2}, time)) return std::nullopt;
    const auto moment = localSeconds(date[0], date[1], date[2], time[0], time[1], time[2]);
    if (!moment) return std::nullopt;

    LogRow row;
    row.time = *moment;
    for (std::size_t i = 0; i < kReadingCount; ++i) {
        const auto cell = parseCell(fields[kFirstReadingField + i]);
        if (!cell) return std::nullopt;
        row.cells[i] = *cell;
    }
    // A message that kept a comma (another locale's texts) is the rest of the line.
    if (fields.size() > kMessageField) {
        // The field points into line, so the pointer difference is its offset there; from that
        // offset on, the commas are still in place.
        const std::size_t start =
            static_cast<std::size_t>(fields[kMessageField].data() - line.data());
        row.message = std::string(line.substr(start));
    }
    return row;
}

}  // namespace qmv::monitor::history
