/*
 * Runs parseVoltageLimit over pairs of text and decimal separator and expects either the exact
 * number or no value at all. Blanks around the number and a single sign are accepted; a text with
 * anything left over, such as a unit, is refused as a whole instead of being read up to that
 * point.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "monitor/engine/VoltageLimit.h"

namespace qmv::monitor {
namespace {

struct LimitCase {
    const char* text;
    const char* decimal;
    std::optional<double> expected;
};

TEST(VoltageLimit, ReadsTheLocalesNumbersAndRefusesEverythingElse) {
    const LimitCase cases[] = {
        {"12.60", ".", 12.6},
        {"  4,75 ", ",", 4.75},
        {"+3.3", ".", 3.3},
        {"-0.5", ".", -0.5},
        {"1,000,5", ",", std::nullopt},  // only the first separator is the decimal one
        {"1.5", ",", 1.5},               // a point still reads as one
        {"+-1", ".", std::nullopt},
        {"+", ".", std::nullopt},
        {"", ".", std::nullopt},
        {"   ", ".", std::nullopt},
        {"nan", ".", std::nullopt},
        {"inf", ".", std::nullopt},
        {"1.5V", ".", std::nullopt},
        {"1.00000000000000000000000000000000000000000000000000000000000000001", ".", 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseVoltageLimit(c.text, c.decimal), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace qmv::monitor
