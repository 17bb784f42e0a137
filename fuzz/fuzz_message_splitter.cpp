// Fuzzes the splitter of language-file message values: whatever the quoting,
// every piece is non-empty and free of line breaks, and the pieces hold
// exactly the input's characters apart from the separators they dropped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "monitor/settings/Language.h"

namespace {

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The text without its '@' characters, and without line breaks when asked.
std::string withoutSeparators(std::string_view text, bool dropLineBreaks) {
    std::string kept;
    for (char c : text) {
        if (c == '@' || (dropLineBreaks && isLineBreak(c))) continue;
        kept.push_back(c);
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto pieces = qmv::monitor::SplitMessageValue(input);

    std::string joined;
    for (const std::string& piece : pieces) {
        if (piece.empty()) std::abort();
        for (char c : piece) {
            if (isLineBreak(c)) std::abort();
        }
        joined += piece;
    }
    if (joined.size() > input.size()) std::abort();
    // Only '@' and line breaks are ever dropped, and nothing is added.
    if (withoutSeparators(joined, false) != withoutSeparators(input, true)) std::abort();
    return 0;
}
