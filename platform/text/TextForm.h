// The forms of text file the program reads: bytes in UTF-8 or a one-byte code
// page, lines ending in LF or CR LF. A leading UTF-8 byte order mark is read
// as nothing; text in a form the readers would misread line by line (UTF-16,
// lines ending in CR alone) is refused, never guessed at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qmv::platform {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The length of a leading UTF-8 byte order mark (0 or 3).
std::size_t utf8BomLength(std::string_view text);

// Why the text cannot be read as lines of bytes, or nothing when it can.
std::optional<std::string> unreadableTextForm(std::string_view text);

}  // namespace qmv::platform
