// The board models shipped in the "Model" folder and the installation of one
// of them as the monitor's default settings file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qmv::modelselect {

inline constexpr const char kModelFolderName[] = "Model/";
inline constexpr const char kSettingsFileName[] = "QMV ORVESTA.ini";
// Installed when the chosen name has no file of its own.
inline constexpr const char kFallbackModel[] = "default";

// The names, without extension, of the files in folder whose extension is
// ".ini" in any case, sorted by name (letters of either case together).
// Hidden files (names starting with a dot) are skipped. afterEach runs after
// every name.
std::vector<std::string> ListModelFiles(const std::filesystem::path& folder,
                                        const std::function<void()>& afterEach = {});

// A typed model name that would name a file outside the model folder: one
// holding a path separator or "..".
bool escapesModelFolder(const std::string& name);

// The file to install for a chosen name: the model file the list shows
// under exactly that name (its extension in any case) when there is one and
// the name stays inside the folder, the fallback file otherwise.
std::filesystem::path modelSource(const std::string& modelFolder, const std::string& name);

// Copies source over target atomically with mode 0644. Returns 0 or the
// errno value of the failure; the target is untouched on failure.
int installSettingsFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace qmv::modelselect
