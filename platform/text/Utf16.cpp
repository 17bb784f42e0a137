/*
 * Decodes UTF-8 one sequence at a time and writes each code point as one or two UTF-16 units. The
 * lead byte picks a row of kForms, which tells how many bytes must follow and the least value they
 * may give; the first violation discards the output made so far.
 */
#include "platform/text/Utf16.h"

#include <cstdint>

namespace qmv::platform {

namespace {

// One form of a UTF-8 sequence by its lead byte: how many continuation bytes
// follow, the bits the lead byte carries, and the least code point the form
// may hold (anything less is an overlong form).
struct SequenceForm {
    std::uint8_t leadMask;
    std::uint8_t leadBits;
    int continuations;
    char32_t least;
};

// The rows do not overlap, so their order does not matter for the result. A continuation byte
// (0x80 to 0xBF) and 0xF8 upwards fit none.
constexpr SequenceForm kForms[] = {
    {0x80, 0x00, 0, 0x0},
    {0xE0, 0xC0, 1, 0x80},
    {0xF0, 0xE0, 2, 0x800},
    {0xF8, 0xF0, 3, 0x10000},
};

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighSurrogate = 0xD800;
constexpr char16_t kLowSurrogate = 0xDC00;

const SequenceForm* formOf(unsigned char lead) {
    for (const SequenceForm& form : kForms) {
        if ((lead & form.leadMask) == form.leadBits) return &form;
    }
    return nullptr;
}

}  // namespace

std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // A sequence never gives more units than it has bytes, so one reservation is enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const SequenceForm* form = formOf(lead);
        // Keeps the reads below inside the text: with 2 bytes left and 2 continuations needed, 2
        // <= 2 refuses it.
        if (form == nullptr || text.size() - i <= static_cast<std::size_t>(form->continuations)) {
            return std::nullopt;
        }
        char32_t cp = lead & static_cast<unsigned char>(~form->leadMask);
        for (int k = 1; k <= form->continuations; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < form->least || cp > kLastCodePoint ||
            (cp >= kFirstSurrogate && cp <= kLastSurrogate)) {
            return std::nullopt;
        }
        i += static_cast<std::size_t>(form->continuations) + 1;
        if (cp >= kFirstSupplementary) {
            // U+1F600 less 0x10000 is 0xF600; its upper bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            cp -= kFirstSupplementary;
            out += static_cast<char16_t>(kHighSurrogate + (cp >> 10));
            out += static_cast<char16_t>(kLowSurrogate + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

}  // namespace qmv::platform
