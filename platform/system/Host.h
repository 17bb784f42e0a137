// Facts Linux really has: environment, locale, computer name, the program's
// own file and version. Tests override single facts by deriving.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qmv::platform {

struct FileVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned release = 0;
    unsigned build = 0;
};

// The separator a date or time format of the locale puts between its fields:
// its first character that is not a conversion, a letter, a digit or a
// space; fallback when there is none or when it is not an ASCII character.
std::string separatorOf(const char* format, const char* fallback);

class Host {
  public:
    virtual ~Host() = default;
    // An environment variable; APPDATA maps to the XDG config home when unset.
    virtual std::optional<std::string> environment(const std::string& name) const;
    // The user locale's decimal, date and time separators.
    virtual std::string decimalSeparator() const;
    virtual std::string dateSeparator() const;
    virtual std::string timeSeparator() const;
    // The host name as a computer name: upper case, at most 15 characters.
    virtual std::string computerName() const;
    // Full path of the running program file.
    virtual std::filesystem::path programPath() const;
    virtual std::optional<FileVersion> fileVersion() const;

    std::filesystem::path programFolder() const { return programPath().parent_path(); }
    // The user's state folder (XDG): XDG_STATE_HOME when it is an absolute
    // path, else HOME/.local/state; empty when neither is known.
    std::filesystem::path stateHome() const;
};

// The single real host of the process.
Host& realHost();

}  // namespace qmv::platform
