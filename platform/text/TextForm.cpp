/*
 * Tells the form of a text from its raw bytes, without decoding any of it.
 */
#include "platform/text/TextForm.h"

namespace qmv::platform {

std::size_t utf8BomLength(std::string_view text) {
    return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

std::optional<std::string> unreadableTextForm(std::string_view text) {
    const std::string_view start = text.substr(0, 2);
    if (start == "\xFF\xFE" || start == "\xFE\xFF" || text.find('\0') != text.npos) {
        return "UTF-16 or binary text (save it as UTF-8)";
    }
    // One LF anywhere is enough to pass, so stray CRs among LF line ends are not refused.
    if (text.find('\n') == text.npos && text.find('\r') != text.npos) {
        return "lines end in CR alone (save it with LF or CR LF line endings)";
    }
    return std::nullopt;
}

}  // namespace qmv::platform
