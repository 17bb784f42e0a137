// Fuzzes the DES string cipher: arbitrary bytes as the hexadecimal
// text of DecryStrHex, and the round trip DecryStrHex(EncryStrHex(t)) == t for
// texts that do not end in NUL.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "monitor/settings/Wcdescomp.h"
#include "platform/Exception.h"

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The error is due exactly when a character of a complete pair is not a digit.
bool pairsAreHex(const std::string& text) {
    const std::size_t complete = text.size() / 2 * 2;  // a last single digit is ignored
    for (std::size_t i = 0; i < complete; ++i) {
        if (!isHexDigit(text[i])) return false;
    }
    return true;
}

void checkDecryStrHex(qmv::monitor::TWCDESComp& des, const std::string& hex,
                      const std::string& key) {
    std::string plain;
    try {
        plain = des.DecryStrHex(hex, key);
    } catch (const qmv::platform::Exception&) {
        if (pairsAreHex(hex)) std::abort();  // refused valid hexadecimal text
        return;
    }
    if (!pairsAreHex(hex)) std::abort();                       // accepted a bad digit
    if (plain.size() > hex.size() / 16 * 8) std::abort();      // more than the full blocks
    if (!plain.empty() && plain.back() == '\0') std::abort();  // trailing NUL left
}

void checkRoundTrip(qmv::monitor::TWCDESComp& des, const std::string& text,
                    const std::string& key) {
    std::string hex;
    try {
        hex = des.EncryStrHex(text, key);
    } catch (const qmv::platform::Exception&) {
        if (text.empty() || text.back() != '\0') std::abort();  // refused a valid text
        return;
    }
    if (!text.empty() && text.back() == '\0') std::abort();  // accepted a trailing NUL
    if (hex.size() != 16 * ((text.size() + 7) / 8)) std::abort();
    for (char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
    }
    if (des.DecryStrHex(hex, key) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Settings values are read up to 2047 characters; 512 bytes (64 blocks)
    // reach every path of the string layer and keep the bit-level DES of a
    // debug build at a useful number of runs per second.
    if (size > 512) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    qmv::monitor::TWCDESComp des;

    // The whole input as hexadecimal text under the settings key.
    checkDecryStrHex(des, input, "KORMUND");
    checkRoundTrip(des, input, "KORMUND");

    // The first byte (mod 13) gives a key length; the key comes from the next
    // bytes and the rest is the text, so that keys vary as well.
    if (size > 0) {
        const std::size_t keyLen = std::min<std::size_t>(data[0] % 13, size - 1);
        const std::string key = input.substr(1, keyLen);
        const std::string rest = input.substr(1 + keyLen);
        checkDecryStrHex(des, rest, key);
        checkRoundTrip(des, rest, key);
    }
    return 0;
}
