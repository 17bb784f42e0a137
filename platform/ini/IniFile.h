// The INI-file class of the platform, after the Windows class library's
// TIniFile over the profile functions. Every call opens the file, reads or
// writes, and closes it again; no handle stays open between calls. The reading
// and writing rules are those of IniDocument (IniDocument.h).
//
// Reading a missing or unreadable file behaves like reading an empty file:
// every read returns its default. Every write rewrites the file atomically
// (IniDocument::save); a write that fails for any reason - folder missing or
// not writable, file not readable or not writable, a name or value the file
// cannot hold (line breaks, see IniDocument::set) - throws IniFileError with
// the message "Unable to write to " + path().string() and leaves the file as
// it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qmv::platform {

class IniDocument;

class IniFile {
  public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The value (see IniDocument::get), or defaultValue, returned unchanged,
    // when the section or key is missing.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // The value read as an integer with strToInt's grammar (Convert.h):
    // decimal with optional sign, or hexadecimal after "0x", "0X" or "$".
    // A missing value or one that is not a valid integer gives defaultValue.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;

    // readInteger(section, key, defaultValue ? 1 : 0) != 0.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value) const;
    // Writes the decimal text of value.
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value) const;
    // Writes "1" or "0".
    void writeBool(std::string_view section, std::string_view key, bool value) const;
    // Several keys of one section, in order, in one rewrite of the file: the
    // file, and the error, that writing each with writeString would give.
    void writeStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& keyValues) const;

    // Whether the section holds at least one key (as the class library's
    // SectionExists, which reads the section's key list; a header without
    // keys does not count).
    bool sectionExists(std::string_view section) const;
    // Whether the key is present in the section (even with an empty value).
    bool valueExists(std::string_view section, std::string_view key) const;

    // The key names of the section (IniDocument::keys).
    std::vector<std::string> readSection(std::string_view section) const;
    // The section names (IniDocument::sections).
    std::vector<std::string> readSections() const;

  private:
    // Loads the file for update, changes it and saves it; any failure is the
    // one IniFileError.
    void update(const std::function<void(IniDocument&)>& change) const;

    std::filesystem::path path_;
};

}  // namespace qmv::platform
