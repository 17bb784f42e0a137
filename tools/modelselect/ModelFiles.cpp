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

}  // namespace

std::vector<std::string> ListModelFiles(const fs::path& folder,
                                        const std::function<void()>& afterEach) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string fileName = path.filename().string();
        if (isHidden(fileName)) continue;
        if (lowerCase(path.extension().string()) != kModelExtension) continue;
        names.push_back(path.stem().string());
        if (afterEach) afterEach();
    }
    return names;
}

bool escapesModelFolder(const std::string& name) {
    return name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos;
}

fs::path modelSource(const std::string& modelFolder, const std::string& name) {
    if (!escapesModelFolder(name)) {
        const fs::path own = modelFolder + name + kModelExtension;
        std::error_code ec;
        if (fs::exists(own, ec)) return own;
    }
    return modelFolder + kFallbackModel;
}

int installSettingsFile(const fs::path& source, const fs::path& target) {
    int error = 0;
    const auto data = platform::readWholeFile(source, error);
    if (!data) return error;
    return platform::writeFileAtomically(target, *data, {kSettingsMode});
}

}  // namespace qmv::modelselect
