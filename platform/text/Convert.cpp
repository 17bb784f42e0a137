/*
 * Parses 32-bit integers in one pass: sign, then prefix, then digits to the end of the text.
 * tryStrToInt does the work; strToInt and strToIntDef differ only in turning its empty result into
 * an exception or a default.
 */
#include "platform/text/Convert.h"

#include <string>

#include "platform/Exception.h"

namespace qmv::platform {

namespace {

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;  // no digits

    const std::uint64_t base = hex ? 16 : 10;
    // The decimal limit depends on the sign because -2147483648 has no positive counterpart;
    // hexadecimal digits may fill all 32 bits with either sign.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], hex);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        // Tested after each digit, so the magnitude is at most 0xFFFFFFFF before the next
        // multiplication and 64 bits cannot overflow, however long the text.
        if (magnitude > limit) return std::nullopt;
    }

    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // "-$1" gives 0xFFFFFFFF, read back as -1; "-$FFFFFFFF" gives 1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);  // modulo 2^32 (well defined since C++20)
}

std::int32_t strToInt(std::string_view text) {
    if (const auto value = tryStrToInt(text)) return *value;
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t strToIntDef(std::string_view text, std::int32_t defaultValue) {
    return tryStrToInt(text).value_or(defaultValue);
}

}  // namespace qmv::platform
