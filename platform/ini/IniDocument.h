// In-memory model of one INI file, kept line by line so that a write changes
// only the line it concerns and leaves every other byte of the file as it was.
//
// Reading follows the Windows profile functions (GetPrivateProfileString):
//   - Each line ends at LF; a CR before the LF belongs to the line ending
//     (CRLF). Bytes are bytes: no code-page conversion or UTF-8 validation.
//     A UTF-8 byte order mark at the start is read as nothing (and kept);
//     text in a form read line by line would garble (UTF-16, lines ending in
//     CR alone: TextForm.h) is refused by load and loadForUpdate.
//   - A line is classified after trimming blanks (spaces and tabs):
//       empty                          -> blank line
//       starts with ';'                -> comment
//       starts with '[' and holds ']'  -> section header; the name is the
//                                         text between the '[' and the last
//                                         ']', trimmed
//       holds '='                      -> key line: the name is the trimmed
//                                         text before the first '=', the raw
//                                         value the trimmed text after it; a
//                                         line with an empty name is ignored
//       anything else                  -> ignored
//   - Key lines before the first section header belong to no section and are
//     never read.
//   - Section and key names are compared without regard to ASCII case, after
//     trimming the names asked for.
//   - The first occurrence of a section wins (later sections of the same name
//     are invisible), and within it the first occurrence of a key.
//   - A value loses one pair of enclosing quotation marks (both " or both ')
//     and is then cut to kMaxValueLength bytes.
//
// Writing (set) replaces the value of the key read by get in place, keeping
// the line's indentation, key spelling and the blanks around '='; or inserts
// "key=value" after the last key line of the section (right after the header
// when the section has no key line); or appends "[section]" and "key=value" to
// the end of the text. New lines use the text's line-ending style (that of its
// first line ending; LF when there is none), and a last line without a line
// ending gets one before anything is appended after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmv::platform {

class IniDocument {
  public:
    // Values are read up to this many bytes (the 2048-byte buffer of the
    // Windows class library, less its terminating zero).
    static constexpr std::size_t kMaxValueLength = 2047;

    // An empty document (no lines; new lines will use LF).
    IniDocument() = default;

    static IniDocument parse(std::string_view text);

    // The document of the file at path; a missing or unreadable file (or one
    // that is not a regular file, or larger than readWholeFile reads) gives an
    // empty document. A file in a text form it cannot read throws
    // IniFileError naming the file and the form.
    static IniDocument load(const std::filesystem::path& path);

    // As load, for a document that is going to be changed and saved over the
    // same file: a missing file gives an empty document, but a file that
    // exists and cannot be read throws IniFileError("Unable to write to " +
    // path), so that saving never replaces content it could not see; a file in
    // a text form it cannot read throws as load does, so nothing is ever
    // appended to it.
    static IniDocument loadForUpdate(const std::filesystem::path& path);

    // The whole text; parse(t).text() == t for every t.
    std::string text() const;

    // The value of key in section as the profile functions read it, or
    // nothing when the section or the key is missing.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;

    // Writes value under key in section (see the header comment). The section
    // and key names are trimmed of blanks; the value is written as given.
    // Throws IniFileError, leaving the document unchanged, for anything the
    // file could not hold and give back: a line break (CR or LF) in any of
    // the three texts, or a key name that is empty or contains '=' or starts
    // with ';' or '['.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Whether a header of the section exists (even one without keys).
    bool hasSection(std::string_view section) const;

    // The key names of the section's first occurrence in file order, as
    // spelled in the file, each name once (its first occurrence); empty when
    // the section is missing.
    std::vector<std::string> keys(std::string_view section) const;

    // The section names in file order, as spelled in the file, each name once
    // (its first occurrence); a section with an empty name is not listed.
    std::vector<std::string> sections() const;

    // Writes text() to path atomically: a temporary file in the same folder
    // is written and flushed to disk, then renamed over the target, then the
    // folder is flushed. A new file gets mode 0600; an existing file keeps
    // its mode (and, where permitted, its owner); a symbolic link is followed
    // and the file it names is replaced. Missing folders are not created.
    // Any failure throws IniFileError("Unable to write to " + path.string())
    // and leaves the target and the folder as they were.
    void save(const std::filesystem::path& path) const;

  private:
    // Lines that are neither section headers nor key lines are never looked
    // at again: a run of them is kept as one Filler entry, its inner line
    // endings in its content, so that blank lines and comments cost nothing
    // to look past.
    enum class Kind : std::uint8_t { Filler, Section, Key };
    enum class Eol : std::uint8_t { None, Lf, CrLf };

    struct Line {
        std::string content;  // without the (last) line ending
        Eol eol = Eol::None;  // None: last line without ending
        Kind kind = Kind::Filler;
        std::uint32_t nameStart = 0;   // section or key name (trimmed) in content
        std::uint32_t nameLength = 0;  //
        std::uint32_t valueStart = 0;  // Key: offset of the value after '=' and blanks

        std::string_view name() const {
            return std::string_view(content).substr(nameStart, nameLength);
        }
    };

    struct SectionRange {
        std::size_t header;  // index of the header line
        std::size_t end;     // index one past the section's last line
    };

    static Line makeLine(std::string content, Eol eol);
    static std::string_view eolText(Eol eol);
    // Adds one line read from text, folding it into a Filler before it.
    void addLine(std::string_view content, Eol eol);
    std::optional<SectionRange> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const SectionRange& range, std::string_view key) const;
    void ensureEol(Line& line) const;

    std::string bom_;  // a UTF-8 byte order mark the text started with
    std::vector<Line> lines_;
    Eol eol_ = Eol::Lf;
};

}  // namespace qmv::platform
