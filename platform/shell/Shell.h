// What the desktop shell gives a program: starting another program by name
// with a verb, and the file-system paths of its special folders. On Linux the
// simulated PC stands behind it.
#pragma once

#include <string>

namespace qmv::platform {

// Special folder identifiers of the shell.
namespace shellfolder {
inline constexpr int CommonStartMenu = 0x16;
inline constexpr int CommonPrograms = 0x17;
inline constexpr int CommonStartup = 0x18;
inline constexpr int CommonDesktop = 0x19;
}  // namespace shellfolder

// How a started program's window shows.
namespace sw {
inline constexpr int Hide = 0;
inline constexpr int ShowNormal = 1;
}  // namespace sw

class Shell {
  public:
    virtual ~Shell() = default;

    // Starts file (a bare name is looked up in the caller's folder, then the
    // working folder) with the verb ("open"), the parameters as one command
    // line, in folder (empty: the caller's working folder), its window shown
    // as showCommand. Does not wait for the program. True when it started.
    virtual bool startProgram(const std::string& file, const std::string& verb,
                              const std::string& parameters, const std::string& folder,
                              int showCommand) = 0;

    // The file-system path of the special folder, without a trailing
    // separator; empty when the shell has none.
    virtual std::string folderPath(int folderId) = 0;
};

}  // namespace qmv::platform
