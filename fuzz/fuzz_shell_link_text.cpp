// The link writer's text conversion (platform/text/Utf16, platform/shell/
// ShellLink): arbitrary bytes as the target path, description and arguments.
// Checks (abort on violation): what converts is well-formed UTF-16 that
// converts back to the same bytes; the link is made exactly when every text
// converts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/shell/ShellLink.h"
#include "platform/text/Utf16.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_shell_link_text: violated: %s\n", what);
        std::abort();
    }
}

// UTF-16 back to UTF-8; empty when a surrogate stands unpaired.
bool toUtf8(const std::u16string& units, std::string& out) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    qmv::platform::ShellLink link;
    link.path = provider.ConsumeRandomLengthString(512);
    link.description = provider.ConsumeRandomLengthString(512);
    link.arguments = provider.ConsumeRemainingBytesAsString();

    bool allConvert = true;
    for (const std::string* text : {&link.path, &link.description, &link.arguments}) {
        const auto units = qmv::platform::utf8ToUtf16(*text);
        allConvert = allConvert && units.has_value();
        if (!units) continue;
        std::string back;
        check(toUtf8(*units, back), "well-formed UTF-16");
        check(back == *text, "converts back to the same bytes");
    }
    const auto bytes = qmv::platform::shellLinkBytes(link);
    check(bytes.has_value() == allConvert, "link made exactly when the texts convert");
    return 0;
}
