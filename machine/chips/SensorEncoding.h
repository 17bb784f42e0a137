// Physical values to register contents, rounded and clamped to what the
// register can hold.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qmv::machine::encoding {

inline uint32_t clampRound(double value, uint32_t max) {
    if (!(value > 0)) return 0;  // also catches NaN
    return static_cast<uint32_t>(std::min<double>(std::lround(value), max));
}

inline uint8_t celsius(double c) {
    return static_cast<uint8_t>(clampRound(c, 0xFF));
}

// A value measured in steps of lsb, minus an offset the chip subtracts.
inline uint32_t steps(double value, double lsb, uint32_t max, double offset = 0) {
    return clampRound(value / lsb - offset, max);
}

}  // namespace qmv::machine::encoding
