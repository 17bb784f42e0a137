// Fuzz target of the INI reader and writer (platform/ini/IniDocument).
//
// Input: the last byte chooses what to write; then three strings (libFuzzer's
// FuzzedDataProvider: bytes up to a backslash followed by another character;
// a doubled backslash stands for one) give a section, a key and a value; the
// remaining bytes are the INI text.
//
// Checks (abort on violation): the text survives parse/text byte for byte;
// every listed section and key can be read; after one set() the re-parsed
// text gives every other key its old value, the written key the value as
// read back, the same sections and keys (plus the new ones), and the old text
// lost bytes from one line at most. A set() that is refused throws
// IniFileError only for the documented reasons and leaves the text unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/Exception.h"
#include "platform/ini/IniDocument.h"

using qmv::platform::IniDocument;
using qmv::platform::IniFileError;

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_ini_reader: violated: %s\n", what);
        std::abort();
    }
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// What reading gives back for a written value.
std::string readBack(std::string_view value) {
    value = trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, IniDocument::kMaxValueLength));
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

bool writable(std::string_view section, std::string_view key, std::string_view value) {
    key = trim(key);
    return !hasLineBreak(trim(section)) && !hasLineBreak(key) && !hasLineBreak(value) &&
           !key.empty() && key.find('=') == key.npos && key.front() != ';' && key.front() != '[';
}

std::vector<std::string> allSections(const IniDocument& document) {
    std::vector<std::string> names = document.sections();
    if (document.hasSection("")) names.insert(names.begin(), "");
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto mode = provider.ConsumeIntegral<std::uint8_t>();
    std::string section = provider.ConsumeRandomLengthString(64);
    std::string key = provider.ConsumeRandomLengthString(64);
    const std::string value = provider.ConsumeRandomLengthString(3000);
    const std::string text = provider.ConsumeRemainingBytesAsString();

    IniDocument document = IniDocument::parse(text);
    check(document.text() == text, "parse/text round trip");

    // Read everything that is listed.
    const std::vector<std::string> sections = allSections(document);
    std::vector<std::vector<std::string>> keys;
    std::vector<std::tuple<std::string, std::string, std::string>> values;
    for (const std::string& s : sections) {
        check(document.hasSection(s), "listed section exists");
        keys.push_back(document.keys(s));
        for (const std::string& k : keys.back()) {
            const auto v = document.get(s, k);
            check(v.has_value(), "listed key can be read");
            check(v->size() <= IniDocument::kMaxValueLength, "value length");
            values.emplace_back(s, k, *v);
        }
    }

    // Choose the key to write: an existing key, a new key in an existing
    // section, or names from the input.
    const std::size_t pick = mode >> 2;
    if ((mode & 3) == 0 && !values.empty()) {
        section = std::get<0>(values[pick % values.size()]);
        key = std::get<1>(values[pick % values.size()]);
    } else if ((mode & 3) == 1 && !sections.empty()) {
        section = sections[pick % sections.size()];
    }

    const bool hadSection = document.hasSection(section);
    const bool hadKey = document.get(section, key).has_value();
    try {
        document.set(section, key, value);
    } catch (const IniFileError&) {
        check(!writable(section, key, value), "valid write refused");
        check(document.text() == text, "refused write changed the text");
        return 0;
    }
    check(writable(section, key, value), "invalid write accepted");

    const std::string newText = document.text();
    const IniDocument reparsed = IniDocument::parse(newText);
    check(reparsed.text() == newText, "round trip after set");

    // The written key reads back; every other key keeps its value.
    const auto written = reparsed.get(section, key);
    check(written.has_value() && *written == readBack(value), "written value reads back");
    for (const auto& [s, k, v] : values) {
        if (sameName(s, section) && sameName(k, key)) continue;
        const auto now = reparsed.get(s, k);
        check(now.has_value() && *now == v, "other key keeps its value");
    }

    // Same sections and keys, plus at most the written ones, in the same order.
    const std::vector<std::string> newSections = allSections(reparsed);
    std::vector<std::string> expectedSections = sections;
    if (!hadSection) {
        if (trim(section).empty()) {
            expectedSections.insert(expectedSections.begin(), "");
        } else {
            expectedSections.push_back(std::string(trim(section)));
        }
    }
    check(newSections == expectedSections, "section list");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::vector<std::string> expectedKeys = keys[i];
        if (sameName(sections[i], section) && !hadKey)
            expectedKeys.push_back(std::string(trim(key)));
        check(reparsed.keys(sections[i]) == expectedKeys, "key list");
    }
    if (!hadSection) {
        check(reparsed.keys(section) == std::vector<std::string>{std::string(trim(key))},
              "keys of the new section");
    }

    // Bytes were removed from one line at most: the part of the old text that
    // differs from the new one holds no line feed.
    std::size_t prefix = 0;
    while (prefix < text.size() && prefix < newText.size() && text[prefix] == newText[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < text.size() - prefix && suffix < newText.size() - prefix &&
           text[text.size() - 1 - suffix] == newText[newText.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view removed =
        std::string_view(text).substr(prefix, text.size() - prefix - suffix);
    check(removed.find('\n') == removed.npos, "change confined to one line");
    return 0;
}
