// The simulated PC's desktop shell: the common special folders live in its
// state folder ("shell/Desktop", "shell/Start Menu", "shell/Start Menu/
// Programs", "shell/Start Menu/Programs/Startup", made when first asked
// for), and starting a program by name finds the file in the caller's
// folder, then the working folder. Of the Windows programs only the
// "CPAU.exe" stand-in runs; another program file, a missing file or a verb
// other than "open" is a failed start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "machine/shell/CpauStandIn.h"
#include "platform/shell/Shell.h"

namespace qmv::machine {

class SimulatedShell final : public platform::Shell {
  public:
    // callerFolder: the folder of the program that uses the shell.
    SimulatedShell(std::filesystem::path stateFolder, std::filesystem::path callerFolder);

    bool startProgram(const std::string& file, const std::string& verb,
                      const std::string& parameters, const std::string& folder,
                      int showCommand) override;
    std::string folderPath(int folderId) override;

    CpauStandIn& cpau() { return cpau_; }
    // The folder the shell keeps the special folders in.
    std::filesystem::path shellFolder() const { return stateFolder_ / "shell"; }

  private:
    std::optional<std::filesystem::path> locate(const std::string& file,
                                                const std::string& folder) const;

    std::filesystem::path stateFolder_;
    std::filesystem::path callerFolder_;
    CpauStandIn cpau_;
};

}  // namespace qmv::machine
