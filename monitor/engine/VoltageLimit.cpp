#include "monitor/engine/VoltageLimit.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace qmv::monitor {

std::optional<double> parseVoltageLimit(const std::string& text, const std::string& decimal) {
    std::string_view trimmed = text;
    const auto first = trimmed.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    trimmed = trimmed.substr(first, trimmed.find_last_not_of(' ') - first + 1);
    // Read every cycle: a limit is short enough to stay off the heap.
    std::string number(trimmed);
    // The locale's decimal separator (its first occurrence) reads as '.'.
    if (const auto at = decimal.empty() ? std::string::npos : number.find(decimal);
        at != std::string::npos) {
        number.replace(at, decimal.size(), ".");
    }
    const char* begin = number.data();
    const char* end = begin + number.size();
    // A leading "+" is part of a number; "nan" and "inf" are no limits.
    if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+') ++begin;
    double value = 0;
    auto [stop, ec] = std::from_chars(begin, end, value);
    if (begin == end || ec != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace qmv::monitor
