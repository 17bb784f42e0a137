// Number conversions of the platform, after the Windows class library's
// StrToInt family (the grammar of Val for 32-bit integers).
//
// Accepted text: an optional sign ('+' or '-') followed by either
//   - decimal digits, whose value must lie in -2147483648 .. 2147483647, or
//   - a hexadecimal prefix ("0x", "0X" or "$") and at least one hexadecimal
//     digit (either case); the digits give a 32-bit pattern of at most
//     0xFFFFFFFF, read as a two's complement value ("$FFFFFFFF" is -1), and a
//     '-' sign negates it modulo 2^32, as the class library does.
// Nothing else is allowed: no blanks (before, after or inside), no empty text,
// no digits missing after a prefix or sign, no "x" prefix without the "0".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qmv::platform {

// The value of text; throws ConvertError with the message
// "'<text>' is not a valid integer value" when text is not valid.
std::int32_t strToInt(std::string_view text);

// The value of text, or nothing when text is not valid.
std::optional<std::int32_t> tryStrToInt(std::string_view text);

// The value of text, or defaultValue when text is not valid.
std::int32_t strToIntDef(std::string_view text, std::int32_t defaultValue);

}  // namespace qmv::platform
