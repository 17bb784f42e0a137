#include "machine/shell/SimulatedShell.h"

#include <map>
#include <system_error>

#include "machine/os/CaselessNames.h"

namespace qmv::machine {

namespace fs = std::filesystem;

namespace {

constexpr const char kCpauProgram[] = "cpau.exe";
constexpr const char kOpenVerb[] = "open";

const std::map<int, const char*> kFolders = {
    {platform::shellfolder::CommonDesktop, "Desktop"},
    {platform::shellfolder::CommonStartMenu, "Start Menu"},
    {platform::shellfolder::CommonPrograms, "Start Menu/Programs"},
    {platform::shellfolder::CommonStartup, "Start Menu/Programs/Startup"},
};

// The file of folder whose name equals name without regard to case.
std::optional<fs::path> findIn(const fs::path& folder, const std::string& name) {
    return entryNamed(folder, name, EntryKind::File);
}

}  // namespace

// The log path is built from the member because the parameter has already been moved from, so
// stateFolder_ must stay declared before cpau_.
SimulatedShell::SimulatedShell(fs::path stateFolder, fs::path callerFolder)
    : stateFolder_(std::move(stateFolder)),
      callerFolder_(std::move(callerFolder)),
      cpau_(stateFolder_ / "cpau" / "commands.log") {}

std::optional<fs::path> SimulatedShell::locate(const std::string& file,
                                               const std::string& folder) const {
    // A name with a slash skips both search folders: the spelling as given is tried first, then a
    // caseless match in the folder it names.
    if (file.find('/') != std::string::npos) {
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) return fs::path(file);
        return findIn(fs::path(file).parent_path(), fs::path(file).filename().string());
    }
    std::error_code ec;
    for (const fs::path& where :
         {callerFolder_, folder.empty() ? fs::current_path(ec) : fs::path(folder)}) {
        if (auto found = findIn(where, file)) return found;
    }
    return std::nullopt;
}

bool SimulatedShell::startProgram(const std::string& file, const std::string& verb,
                                  const std::string& parameters, const std::string& folder,
                                  int /*showCommand: the stand-in has no window*/) {
    if (!verb.empty() && lowerCase(verb) != kOpenVerb) return false;
    const auto program = locate(file, folder);
    if (!program || lowerCase(program->filename().string()) != kCpauProgram) return false;
    std::error_code ec;
    const fs::path working = folder.empty() ? fs::current_path(ec) : fs::path(folder);
    // The command's own result is dropped: true means the program was started, not that it did its
    // work.
    cpau_.run(parameters, working);
    return true;
}

std::string SimulatedShell::folderPath(int folderId) {
    const auto it = kFolders.find(folderId);
    if (it == kFolders.end()) return {};
    const fs::path path = shellFolder() / it->second;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return {};
    return path.string();
}

}  // namespace qmv::machine
