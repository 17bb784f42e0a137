// UTF-8 to UTF-16, strictly: text that is not UTF-8 is refused rather than
// patched with replacement characters, so that a name is never written as
// some other name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qmv::platform {

// The UTF-16 code units of text, or nothing when text is not well-formed
// UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate
// or a code point above U+10FFFF).
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

}  // namespace qmv::platform
