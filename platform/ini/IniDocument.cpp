/*
 * Holds an INI file as a list of lines, so that a value can be changed while the rest of the text,
 * its comments, spacing and line ends, is written back as it was read. Parsing cuts the text into
 * lines and classifies each as section header, key or filler, noting where name and value lie in
 * it. Lookups find a section's range of lines first and then a key within it; names match without
 * regard to ASCII case, and the first match counts. Changes are made in memory and reach the disk
 * only on saving.
 */
#include "platform/ini/IniDocument.h"

#include <cerrno>
#include <set>
#include <utility>

#include "platform/Exception.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/TextForm.h"

namespace qmv::platform {

namespace fs = std::filesystem;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the same characters, even when it is empty; makeLine relies on this to
// turn a part's address into an offset.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Only A to Z change, independent of the locale; the bytes of UTF-8 characters outside ASCII stay
// as they are and so must match exactly.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = lowerAscii(c);
    return result;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

[[noreturn]] void throwWriteError(const fs::path& path) {
    throw IniFileError("Unable to write to " + path.string());
}

}  // namespace

// Positions are stored as offsets into the line's own content, not as views, so they stay right
// when the line is moved within the list. For "  Name = x" the name starts at 2 with length 4 and
// the value starts at 9.
IniDocument::Line IniDocument::makeLine(std::string content, Eol eol) {
    Line line;
    line.content = std::move(content);
    line.eol = eol;
    const std::string_view whole = line.content;
    const std::string_view text = trim(whole);
    const auto offset = [&](std::string_view part) {
        return static_cast<std::uint32_t>(part.data() - whole.data());
    };
    if (text.empty() || text.front() == ';') return line;
    // The last bracket closes the name, so "[a]b]" names the section "a]b", and text behind that
    // bracket is ignored. A line that opens a bracket but never closes it can still be a key if it
    // holds an equals sign.
    if (const auto close = text.rfind(']'); text.front() == '[' && close != text.npos) {
        const std::string_view name = trim(text.substr(1, close - 1));
        line.kind = Kind::Section;
        line.nameStart = offset(name);
        line.nameLength = static_cast<std::uint32_t>(name.size());
    } else if (const auto equals = whole.find('='); equals != whole.npos) {
        const std::string_view name = trim(whole.substr(0, equals));
        if (name.empty()) return line;
        line.kind = Kind::Key;
        line.nameStart = offset(name);
        line.nameLength = static_cast<std::uint32_t>(name.size());
        std::size_t start = equals + 1;
        while (start < whole.size() && isBlank(whole[start])) ++start;
        // For a key without a value this equals the content's length, which is still a valid start
        // for substr.
        line.valueStart = static_cast<std::uint32_t>(start);
    }
    return line;
}

std::string_view IniDocument::eolText(Eol eol) {
    switch (eol) {
        case Eol::Lf:
            return "\n";
        case Eol::CrLf:
            return "\r\n";
        case Eol::None:
            break;
    }
    return "";
}

// Neighbouring filler lines are joined into one entry, with the line end between them moved into
// the content. An index into the list is therefore not a line number of the file.
void IniDocument::addLine(std::string_view content, Eol eol) {
    Line line = makeLine(std::string(content), eol);
    if (line.kind == Kind::Filler && !lines_.empty() && lines_.back().kind == Kind::Filler) {
        Line& filler = lines_.back();
        filler.content += eolText(filler.eol);
        filler.content += content;
        filler.eol = eol;
        return;
    }
    lines_.push_back(std::move(line));
}

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument document;
    // The byte order mark is kept apart, as it would otherwise become part of the first line's
    // name; text() puts it back in front.
    const std::size_t bom = utf8BomLength(text);
    document.bom_ = std::string(text.substr(0, bom));
    text.remove_prefix(bom);
    bool styleKnown = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        // Only a last line without a line end gets here; text that ends in a newline adds no empty
        // line after it.
        if (newline == text.npos) {
            document.addLine(text.substr(pos), Eol::None);
            break;
        }
        std::string_view content = text.substr(pos, newline - pos);
        Eol eol = Eol::Lf;
        if (!content.empty() && content.back() == '\r') {
            content.remove_suffix(1);
            eol = Eol::CrLf;
        }
        // The first line end found becomes the style for lines added later; existing lines keep
        // their own, even in a mixed file.
        if (!styleKnown) {
            document.eol_ = eol;
            styleKnown = true;
        }
        document.addLine(content, eol);
        pos = newline + 1;
    }
    return document;
}

namespace {

// The text of the file, or nothing when it cannot be read (error says why);
// text in a form the reader would garble throws.
std::optional<std::string> readText(const fs::path& path, int& error) {
    auto data = readWholeFile(path, error);
    if (!data) return data;
    if (const auto form = unreadableTextForm(*data)) {
        throw IniFileError("Cannot read " + path.string() + ": " + *form);
    }
    return data;
}

}  // namespace

// A file that cannot be read gives an empty document, whatever the cause; text in an unreadable
// form still throws.
IniDocument IniDocument::load(const fs::path& path) {
    int error = 0;
    const auto data = readText(path, error);
    return data ? parse(*data) : IniDocument();
}

IniDocument IniDocument::loadForUpdate(const fs::path& path) {
    int error = 0;
    const auto data = readText(path, error);
    if (data) return parse(*data);
    // Only a file that does not exist may count as empty here. After any other error, such as
    // missing permission, saving the almost empty document could replace settings that are still
    // there.
    if (error == ENOENT || error == ENOTDIR) return IniDocument();
    throwWriteError(path);
}

std::string IniDocument::text() const {
    std::size_t size = bom_.size();
    for (const Line& line : lines_) size += line.content.size() + eolText(line.eol).size();
    std::string result;
    result.reserve(size);
    result += bom_;
    for (const Line& line : lines_) {
        result += line.content;
        result += eolText(line.eol);
    }
    return result;
}

std::optional<IniDocument::SectionRange> IniDocument::findSection(std::string_view section) const {
    section = trim(section);
    // Only the first section of that name is used, up to but not including the next header. Keys
    // above the first header belong to no range and are not found.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::Section || !equalsIgnoreCase(lines_[i].name(), section))
            continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const SectionRange& range,
                                                std::string_view key) const {
    key = trim(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (lines_[i].kind == Kind::Key && equalsIgnoreCase(lines_[i].name(), key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    const auto index = findKey(*range, key);
    if (!index) return std::nullopt;
    const Line& line = lines_[*index];
    std::string_view value = trim(std::string_view(line.content).substr(line.valueStart));
    // One matching pair of quotes is removed after trimming, so blanks inside the quotes survive.
    // The size check keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // The limit applies to the returned copy, after the quotes are gone; the document keeps the
    // full value.
    if (value.size() > kMaxValueLength) value = value.substr(0, kMaxValueLength);
    return std::string(value);
}

void IniDocument::ensureEol(Line& line) const {
    // A line put behind one without a line end would run into it: "a=1" and "b=2" would become
    // "a=1b=2".
    if (line.eol != Eol::None) return;
    // A CR ending the content must stay content: only CRLF keeps it so.
    line.eol = (!line.content.empty() && line.content.back() == '\r') ? Eol::CrLf : eol_;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (hasLineBreak(section)) throw IniFileError("INI section name holds a line break");
    // These keys would not read back as the same key: a leading semicolon makes a comment, a
    // leading bracket can make a header, and an equals sign would end the name early. All checks
    // come before the first change, so a refused call leaves the document untouched.
    if (hasLineBreak(key) || key.empty() || key.find('=') != key.npos || key.front() == ';' ||
        key.front() == '[') {
        throw IniFileError("Invalid INI key name '" + std::string(key) + "'");
    }
    if (hasLineBreak(value)) {
        throw IniFileError("INI value of [" + std::string(section) + "] " + std::string(key) +
                           " holds a line break");
    }

    const auto range = findSection(section);
    if (!range) {
        if (!lines_.empty()) ensureEol(lines_.back());
        lines_.push_back(makeLine("[" + std::string(section) + "]", eol_));
        lines_.push_back(makeLine(std::string(key) + "=" + std::string(value), eol_));
        return;
    }

    if (const auto index = findKey(*range, key)) {
        Line& line = lines_[*index];
        // Everything up to the value is kept, so "Name = old" becomes "Name = new" with its
        // indentation and spacing. The line is then classified anew because its offsets must fit
        // the new content.
        std::string content = line.content.substr(0, line.valueStart);
        content += value;
        line = makeLine(std::move(content), line.eol);
        return;
    }

    // The new key goes behind the section's last key, or behind the header if there is none. Blank
    // lines and comments that trail the section, often meant for the next one, stay below it.
    std::size_t last = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (lines_[i].kind == Kind::Key) last = i;
    }
    ensureEol(lines_[last]);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  makeLine(std::string(key) + "=" + std::string(value), eol_));
}

bool IniDocument::hasSection(std::string_view section) const {
    return findSection(section).has_value();
}

// Names come in file order, spelled as at their first occurrence. Later duplicates are dropped
// regardless of case, in line with get(), which reads the first.
std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> result;
    const auto range = findSection(section);
    if (!range) return result;
    std::set<std::string> seen;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Key && seen.insert(lowered(line.name())).second) {
            result.push_back(std::string(line.name()));
        }
    }
    return result;
}

std::vector<std::string> IniDocument::sections() const {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const Line& line : lines_) {
        // A header with an empty name, "[]", is not listed, although a lookup with an empty
        // section name does find it.
        if (line.kind == Kind::Section && line.nameLength != 0 &&
            seen.insert(lowered(line.name())).second) {
            result.push_back(std::string(line.name()));
        }
    }
    return result;
}

void IniDocument::save(const fs::path& path) const {
    if (writeFileAtomically(path, text()) != 0) throwWriteError(path);
}

}  // namespace qmv::platform
