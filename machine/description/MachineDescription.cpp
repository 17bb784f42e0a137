/*
 * Turns description text into sections of key and value strings and hands the values out converted
 * on request. Parsing checks only the shape of the text: names, headers, repeated keys. Values
 * stay plain text until a typed getter reads them, so a bad number surfaces only when its key is
 * asked for. Every mistake ends in a DescriptionError carrying file and line, which is why
 * sections and entries keep their position. Lookups return pointers into the description's own
 * vectors, so they hold only while it lives and its vectors stay unchanged.
 */
#include "machine/description/MachineDescription.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "platform/files/AtomicFile.h"
#include "platform/text/TextForm.h"

namespace qmv::machine {

namespace {

// Carriage return counts as blank here, so lines ending in CR LF parse like those ending in LF,
// getline having already taken the LF.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string where(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": ";
}

// Spelled out as ASCII ranges so the result does not depend on the locale; bytes of non-ASCII
// characters are refused.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

bool validName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isNameChar);
}

// The sign is taken off before the prefix is looked for, so "-0x10" becomes -16. A bare "0x" is
// too short to count as a prefix; it is read as decimal, stops at the x and is refused.
std::optional<int64_t> parseInteger(const std::string& text) {
    std::string digits = text;
    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    }
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The whole text must be consumed: "12a" stops early and is refused, as is a value too large
    // for 64 bits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

const DescriptionEntry* DescriptionSection::find(const std::string& key) const {
    for (const auto& e : entries) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

void DescriptionSection::fail(const DescriptionEntry& entry, const std::string& what) const {
    throw DescriptionError(where(file, entry.line) + "[" + name + "] " + entry.key + ": " + what);
}

void DescriptionSection::fail(const std::string& what) const {
    throw DescriptionError(where(file, line) + "[" + name + "]: " + what);
}

std::string DescriptionSection::text(const std::string& key, const std::string& fallback) const {
    const auto* e = find(key);
    return e != nullptr ? e->value : fallback;
}

// Only a missing key is an error; a key given with nothing after the '=' passes and yields an
// empty string.
std::string DescriptionSection::requiredText(const std::string& key) const {
    const auto* e = find(key);
    if (e == nullptr) fail("missing key '" + key + "'");
    return e->value;
}

// Both bounds are inclusive and apply to a value from the file only; the fallback is returned
// unchecked, so callers may pass one outside the range.
int64_t DescriptionSection::integer(const std::string& key, int64_t fallback, int64_t min,
                                    int64_t max) const {
    const auto* e = find(key);
    if (e == nullptr) return fallback;
    const auto value = parseInteger(e->value);
    if (!value) fail(*e, "'" + e->value + "' is not an integer");
    if (*value < min || *value > max) {
        fail(*e,
             "value " + e->value + " outside " + std::to_string(min) + ".." + std::to_string(max));
    }
    return *value;
}

double DescriptionSection::number(const std::string& key, double fallback) const {
    const auto* e = find(key);
    if (e == nullptr) return fallback;
    char* end = nullptr;
    const double value = std::strtod(e->value.c_str(), &end);
    // For an empty value the end pointer equals the end of the text, which would pass as a full
    // match, hence the separate test. Trailing text such as "1.5V" is refused.
    if (e->value.empty() || end != e->value.c_str() + e->value.size()) {
        fail(*e, "'" + e->value + "' is not a number");
    }
    return value;
}

bool DescriptionSection::boolean(const std::string& key, bool fallback) const {
    const auto* e = find(key);
    if (e == nullptr) return fallback;
    if (e->value == "yes" || e->value == "true" || e->value == "1") return true;
    if (e->value == "no" || e->value == "false" || e->value == "0") return false;
    // fail never returns, so no return statement is needed after it.
    fail(*e, "'" + e->value + "' is not yes or no");
}

// The index follows the order of the allowed list, so callers can use it to pick from a parallel
// table: with {"9x", "nt"}, "nt" gives 1. The comparison is case-sensitive.
int DescriptionSection::choice(const std::string& key, const std::vector<std::string>& allowed,
                               int fallback) const {
    const auto* e = find(key);
    if (e == nullptr) return fallback;
    for (size_t i = 0; i < allowed.size(); ++i) {
        if (allowed[i] == e->value) return static_cast<int>(i);
    }
    std::string list;
    for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
    fail(*e, "'" + e->value + "' is not one of " + list);
}

// Entries are checked in file order, so the first unknown key is the one reported.
void DescriptionSection::allowOnly(const std::vector<std::string>& keys) const {
    for (const auto& e : entries) {
        if (std::find(keys.begin(), keys.end(), e.key) == keys.end()) fail(e, "unknown key");
    }
}

MachineDescription MachineDescription::parse(const std::string& text, const std::string& file) {
    MachineDescription d;
    d.file = file;
    // Must come before the line loop, which would otherwise split text of an unsuitable form into
    // meaningless lines.
    if (const auto form = platform::unreadableTextForm(text)) {
        throw DescriptionError(file + ": cannot read the machine description: " + *form);
    }
    std::istringstream in(text.substr(platform::utf8BomLength(text)));
    std::string raw;
    int lineNo = 0;
    // The keys of the last section, for the repeat check.
    std::unordered_set<std::string> keys;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        // A '#' starts a comment only as the first visible character; in "a = 1 # x" the value is
        // "1 # x".
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                throw DescriptionError(where(file, lineNo) + "section header without ']'");
            // The words between the brackets are split at blanks: "[chip sensor0]" gives name
            // "chip" and argument "sensor0". A third word lands in extra and is refused; "[]"
            // leaves the name empty and fails the name check.
            std::istringstream words(line.substr(1, line.size() - 2));
            DescriptionSection s;
            std::string extra;
            words >> s.name >> s.argument >> extra;
            if (!validName(s.name))
                throw DescriptionError(where(file, lineNo) + "bad section name");
            if (!extra.empty())
                throw DescriptionError(where(file, lineNo) +
                                       "a section takes one argument at most");
            s.line = lineNo;
            s.file = file;
            d.sections.push_back(std::move(s));
            // Keys need to be unique within one section only, so the set starts afresh at each
            // header.
            keys.clear();
            continue;
        }
        // Splits at the first '=', so a value may contain more of them: "a = b=c" gives key "a"
        // and value "b=c".
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            throw DescriptionError(where(file, lineNo) + "expected 'key = value'");
        if (d.sections.empty())
            throw DescriptionError(where(file, lineNo) + "entry outside a section");
        DescriptionEntry e{trim(line.substr(0, eq)), trim(line.substr(eq + 1)), lineNo};
        if (!validName(e.key))
            throw DescriptionError(where(file, lineNo) + "bad key '" + e.key + "'");
        if (!keys.insert(e.key).second) {
            throw DescriptionError(where(file, lineNo) + "key '" + e.key + "' given twice");
        }
        d.sections.back().entries.push_back(std::move(e));
    }
    return d;
}

MachineDescription MachineDescription::load(const std::string& path) {
    int error = 0;
    const auto text = platform::readWholeFile(path, error);
    if (!text) {
        throw DescriptionError(
            path + ": cannot read the machine description: " + platform::fileErrorText(error));
    }
    return parse(*text, path);
}

// Returns the first section of that name and ignores repeats, unlike single, which rejects them.
const DescriptionSection* MachineDescription::section(const std::string& name) const {
    for (const auto& s : sections) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

const DescriptionSection* MachineDescription::single(const std::string& name) const {
    const auto found = all(name);
    // found keeps file order, so index 1 is the second occurrence and the error points at its
    // line.
    if (found.size() > 1) found[1]->fail("given twice");
    return found.empty() ? nullptr : found.front();
}

std::vector<const DescriptionSection*> MachineDescription::all(const std::string& name) const {
    std::vector<const DescriptionSection*> result;
    for (const auto& s : sections) {
        if (s.name == name) result.push_back(&s);
    }
    return result;
}

void MachineDescription::allowOnly(const std::vector<std::string>& names) const {
    for (const auto& s : sections) {
        if (std::find(names.begin(), names.end(), s.name) == names.end()) s.fail("unknown section");
    }
}

}  // namespace qmv::machine
