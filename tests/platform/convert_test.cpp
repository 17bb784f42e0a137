/*
 * Runs a table of accepted texts and a table of rejected ones through strToInt, tryStrToInt and
 * strToIntDef, so that the three agree on what counts as a number. They differ in how they answer
 * bad text: with a ConvertError, an empty optional or the caller's default. Two single tests add
 * the exception's base class and a zero byte inside the text.
 */
#include "platform/text/Convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/Exception.h"

namespace qmv::platform {
namespace {

struct ValidCase {
    const char* text;
    std::int32_t value;
};

class ConvertValidTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ConvertValidTest, ReadsValue) {
    const ValidCase& c = GetParam();
    EXPECT_EQ(strToInt(c.text), c.value) << c.text;
    EXPECT_EQ(tryStrToInt(c.text), c.value) << c.text;
    // No row of the table expects 12345, so a match cannot come from the default.
    EXPECT_EQ(strToIntDef(c.text, 12345), c.value) << c.text;
}

// Leading zeros do not count towards the size. Decimal text must fit the signed range, while
// hexadecimal text may use all 32 bits: $80000000 gives INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertValidTest,
    ::testing::Values(ValidCase{"0", 0}, ValidCase{"7", 7}, ValidCase{"1500", 1500},
                      ValidCase{"-17", -17}, ValidCase{"+5", 5}, ValidCase{"-0", 0},
                      ValidCase{"007", 7}, ValidCase{"000000000000000000042", 42},
                      ValidCase{"2147483647", std::numeric_limits<std::int32_t>::max()},
                      ValidCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      ValidCase{"0x1F", 31}, ValidCase{"0X1f", 31}, ValidCase{"$1f", 31},
                      ValidCase{"$1F", 31}, ValidCase{"0x0", 0}, ValidCase{"$0", 0},
                      ValidCase{"0xabcdef", 0xABCDEF}, ValidCase{"0x7FFFFFFF", 0x7FFFFFFF},
                      // Hexadecimal text is a 32-bit pattern, as in the class library.
                      ValidCase{"0xFFFFFFFF", -1}, ValidCase{"$80000000", INT32_MIN},
                      ValidCase{"0x00000000000000010", 16},
                      // A sign may precede the hexadecimal prefix.
                      ValidCase{"-$10", -16}, ValidCase{"-0x1F", -31}, ValidCase{"+0x10", 16}));

class ConvertInvalidTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ConvertInvalidTest, IsRejected) {
    const std::string text = GetParam();
    EXPECT_EQ(tryStrToInt(text), std::nullopt) << text;
    EXPECT_EQ(strToIntDef(text, -99), -99) << text;
    try {
        strToInt(text);
        ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const ConvertError& e) {
        // The text is quoted untrimmed: " 7" gives "' 7' is not a valid integer value".
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
}

// 2147483648 is one above the largest value and 0x100000000 needs 33 bits. The last entry is a
// full-width digit one in UTF-8.
INSTANTIATE_TEST_SUITE_P(Table, ConvertInvalidTest,
                         ::testing::Values("", " ", "+", "-", "$", "0x", "0X", "-$", "+0x", "abc",
                                           "12abc", "1.5", "1,5", "1e3", " 7", "7 ", "\t7", "1 000",
                                           "--1", "+-1", "x1F", "0x1G", "$ 1", "0x-1", "2147483648",
                                           "-2147483649", "99999999999999999999", "0x100000000",
                                           "$FFFFFFFFF", "0b101", "\xEF\xBC\x91"));

TEST(ConvertTest, MessageNamesTheText) {
    try {
        strToInt("Pelto");
        FAIL() << "no error";
    } catch (const Exception& e) {  // ConvertError is a platform Exception
        EXPECT_STREQ(e.what(), "'Pelto' is not a valid integer value");
    }
}

TEST(ConvertTest, TextWithEmbeddedZeroIsInvalid) {
    // The length 3 carries the view past the zero byte; without it the view would be "1", which is
    // valid. The literal is split so that the 2 does not join the octal escape.
    EXPECT_EQ(tryStrToInt(std::string_view("1\0"
                                           "2",
                                           3)),
              std::nullopt);
}

}  // namespace
}  // namespace qmv::platform
