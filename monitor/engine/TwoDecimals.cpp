#include "monitor/engine/TwoDecimals.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "monitor/engine/ShownStatus.h"

namespace qmv::monitor {

namespace {
// Below this the hundredths are a whole number a uint64 holds exactly.
constexpr double kDirectLimit = 1e15;
}  // namespace

// Shown three times a cycle, so without the general float formatter: a
// float times 100 is exact in a double, and nearbyint rounds a tie to even
// as printf does.
std::string twoDecimals(float value) {
    const double hundredths = std::nearbyint(std::fabs(static_cast<double>(value)) * 100);
    if (!(hundredths < kDirectLimit)) {
        char text[64];
        auto [end, ec] =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
        return ec == std::errc{} ? std::string(text, end) : std::string(kFailedCaption);
    }
    char text[24];
    char* const end = text + sizeof text;
    char* p = end;
    auto n = static_cast<std::uint64_t>(hundredths);
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (std::signbit(value)) *--p = '-';
    return std::string(p, end);
}

}  // namespace qmv::monitor
