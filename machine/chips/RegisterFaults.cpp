/*
 * Turns the words of a fault list into broken registers one at a time, stopping at the first that
 * does not parse.
 */
#include "machine/chips/RegisterFaults.h"

#include <charconv>
#include <sstream>

namespace qmv::machine {

namespace {
bool byteValue(const std::string& text, uint8_t& out) {
    int base = 10;
    size_t skip = 0;
    // A bare "0x" is too short for the hex branch, so it is read as decimal and refused at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        skip = 2;
    }
    unsigned value = 0;
    const char* first = text.data() + skip;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value, base);
    // The whole text must be one number up to 255: "12z" and "256" both fail.
    if (first == last || ec != std::errc() || end != last || value > 0xFF) return false;
    out = static_cast<uint8_t>(value);
    return true;
}
}  // namespace

bool RegisterFaults::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        // Splits at the first colon, so "0:1:2" fails on "1:2".
        const auto colon = word.find(':');
        uint8_t bank = 0;
        uint8_t reg = 0;
        if (colon == std::string::npos || !byteValue(word.substr(0, colon), bank) ||
            !byteValue(word.substr(colon + 1), reg)) {
            error = "'" + word + "' is not BANK:REGISTER";
            return false;
        }
        breakRegister(bank, reg);
    }
    return true;
}

}  // namespace qmv::machine
