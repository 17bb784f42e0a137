#include "monitor/engine/VoltageLimit.h"

#include <charconv>
#include <cmath>

namespace qmv::monitor {

std::optional<double> parseVoltageLimit(const std::string& text, const std::string& decimal) {
    const auto at = decimal.empty() ? std::string::npos : text.find(decimal);
    const std::string plain = at == std::string::npos
                                  ? text
                                  : text.substr(0, at) + "." + text.substr(at + decimal.size());
    const auto first = plain.find_first_not_of(' ');
    const auto last = plain.find_last_not_of(' ');
    std::string number =
        first == std::string::npos ? std::string() : plain.substr(first, last - first + 1);
    // A leading "+" is part of a number; "nan" and "inf" are no limits.
    if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+') {
        number.erase(0, 1);
    }
    double value = 0;
    auto [stop, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || ec != std::errc{} || stop != number.data() + number.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace qmv::monitor
