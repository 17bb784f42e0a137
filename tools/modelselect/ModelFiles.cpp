#include "tools/modelselect/ModelFiles.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/files/AtomicFile.h"

namespace qmv::modelselect {

namespace fs = std::filesystem;

namespace {

constexpr const char kModelExtension[] = ".ini";
// Every user's first start copies this file, so every user reads it; each
// user's own copy is made private by the monitor.
constexpr mode_t kSettingsMode = 0644;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isHidden(const std::string& fileName) {
    return !fileName.empty() && fileName.front() == '.';
}

bool isModelFile(const fs::path& path) {
    return !isHidden(path.filename().string()) &&
           lowerCase(path.extension().string()) == kModelExtension;
}

// Calls found with each model file of the folder until it returns false.
void forEachModelFile(const fs::path& folder, const std::function<bool(const fs::path&)>& found) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isModelFile(it->path()) && !found(it->path())) return;
    }
}

// By name as a person reads a list: letters of either case together.
bool listedBefore(const std::string& a, const std::string& b) {
    const std::string la = lowerCase(a);
    const std::string lb = lowerCase(b);
    return la != lb ? la < lb : a < b;
}

}  // namespace

std::vector<std::string> ListModelFiles(const fs::path& folder,
                                        const std::function<void()>& afterEach) {
    std::vector<std::string> names;
    forEachModelFile(folder, [&](const fs::path& path) {
        names.push_back(path.stem().string());
        if (afterEach) afterEach();
        return true;
    });
    std::sort(names.begin(), names.end(), listedBefore);
    return names;
}

bool escapesModelFolder(const std::string& name) {
    return name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos;
}

fs::path modelSource(const std::string& modelFolder, const std::string& name) {
    fs::path own;
    if (!escapesModelFolder(name)) {
        // The file the list shows under that name, whatever the case of its extension.
        forEachModelFile(modelFolder, [&](const fs::path& path) {
            if (path.stem().string() != name) return true;
            own = path;
            return false;
        });
    }
    return own.empty() ? fs::path(modelFolder + kFallbackModel) : own;
}

int installSettingsFile(const fs::path& source, const fs::path& target) {
    int error = 0;
    const auto data = platform::readWholeFile(source, error);
    if (!data) return error;
    return platform::writeFileAtomically(target, *data, {kSettingsMode});
}

}  // namespace qmv::modelselect
