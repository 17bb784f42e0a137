#include "machine/shell/SimulatedShell.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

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

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The entry of folder whose name equals name without regard to case.
std::optional<fs::path> findIn(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    const std::string wanted = lowerCase(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lowerCase(it->path().filename().string()) == wanted && it->is_regular_file(ec))
            return it->path();
    }
    return std::nullopt;
}

}  // namespace

SimulatedShell::SimulatedShell(fs::path stateFolder, fs::path callerFolder)
    : stateFolder_(std::move(stateFolder)),
      callerFolder_(std::move(callerFolder)),
      cpau_(stateFolder_ / "cpau" / "commands.log") {}

std::optional<fs::path> SimulatedShell::locate(const std::string& file,
                                               const std::string& folder) const {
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
