/*
 * Compares twoDecimals with std::to_chars in fixed format with two digits, which serves as the
 * reference for rounding, signs and large values. Both tests of a value are plain string
 * comparisons, first on chosen ties and extremes, then on a dense grid, then on random bit
 * patterns.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "monitor/engine/TwoDecimals.h"

namespace qmv::monitor {
namespace {

std::string asPrintfRounds(float value) {
    // Room for the longest float: the largest one has 39 digits before the point.
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, end);
}

TEST(TwoDecimals, RoundsEveryFloatAsTheGeneralFormatterDoes) {
    // Ties on the exact value go to even; signs and zeros stay as printf shows them.
    const float chosen[] = {0.125f,
                            0.375f,
                            2.675f,
                            1.005f,
                            12.345f,
                            -0.001f,
                            -0.0f,
                            0.0f,
                            -11.995f,
                            0.005f,
                            0.015f,
                            99.995f,
                            3.3f,
                            13.47f,
                            1e14f,
                            1e16f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::max()};
    for (const float v : chosen) EXPECT_EQ(twoDecimals(v), asPrintfRounds(v)) << v;
    // Every exact quarter of a hundredth up to 20 V, and random bit patterns.
    for (int q = -8000; q <= 8000; ++q) {
        // Steps of 0.0025 from -20 to 20.
        const float v = static_cast<float>(q) / 400.0f;
        ASSERT_EQ(twoDecimals(v), asPrintfRounds(v)) << q;
    }
    // The fixed seed repeats the same patterns in each run, and a failure prints its bits.
    std::mt19937 random(7);
    for (int n = 0; n < 200000; ++n) {
        const std::uint32_t bits = random();
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        // NaN is the one value unequal to itself and is left out.
        if (v != v) continue;
        ASSERT_EQ(twoDecimals(v), asPrintfRounds(v)) << bits;
    }
}

}  // namespace
}  // namespace qmv::monitor
