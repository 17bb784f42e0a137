// The text form of a simulated PC: sections of "key = value" lines.
//
//   # comment
//   [os]
//   platform = nt
//   [chip sensor0]        <- a section may carry one argument
//   address = 0x50
//
// Every entry remembers its line so that a mistake is reported with the
// file, the line, the key and what is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qmv::machine {

class DescriptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct DescriptionEntry {
    std::string key;
    std::string value;
    int line = 0;
};

class DescriptionSection {
  public:
    std::string name;
    std::string argument;
    int line = 0;
    std::string file;
    std::vector<DescriptionEntry> entries;

    const DescriptionEntry* find(const std::string& key) const;
    std::string text(const std::string& key, const std::string& fallback) const;
    std::string requiredText(const std::string& key) const;
    // Integers in decimal or with a 0x prefix.
    int64_t integer(const std::string& key, int64_t fallback, int64_t min, int64_t max) const;
    double number(const std::string& key, double fallback) const;
    bool boolean(const std::string& key, bool fallback) const;
    // Chooses one of the allowed words; the index of the choice.
    int choice(const std::string& key, const std::vector<std::string>& allowed, int fallback) const;

    // An error that names the file, the line of the entry and the key.
    [[noreturn]] void fail(const DescriptionEntry& entry, const std::string& what) const;
    [[noreturn]] void fail(const std::string& what) const;
    // Refuses keys this section does not know.
    void allowOnly(const std::vector<std::string>& keys) const;
};

class MachineDescription {
  public:
    // Parses text; file names the source in error messages. A leading UTF-8
    // byte order mark is read as nothing; UTF-16 text and lines ending in CR
    // alone are refused.
    static MachineDescription parse(const std::string& text, const std::string& file);
    // Reads and parses a regular file of at most kMaxReadFileBytes
    // (AtomicFile.h); anything else (a device, a FIFO) is refused unread.
    static MachineDescription load(const std::string& path);

    std::string file;
    std::vector<DescriptionSection> sections;

    const DescriptionSection* section(const std::string& name) const;
    // The section that may be given once: nothing when missing, and an error
    // at its second occurrence when repeated.
    const DescriptionSection* single(const std::string& name) const;
    std::vector<const DescriptionSection*> all(const std::string& name) const;
    // Refuses section names nobody reads.
    void allowOnly(const std::vector<std::string>& names) const;
};

}  // namespace qmv::machine
