/*
 * Runs a file dialog through the backend and stores the answer as an absolute path; with no
 * backend or no choice it returns false and fileName_ keeps its old value.
 */
#include "platform/ui/FileDialog.h"

#include <filesystem>

#include "platform/app/Application.h"

namespace qmv::platform {

bool FileDialog::execute() {
    if (!Application::exists() || Application::current().backend() == nullptr) return false;
    const FileDialogRequest request{kind_, title, filter, initialDir, fileName_};
    const auto chosen = Application::current().backend()->fileDialog(request);
    if (!chosen || chosen->empty()) return false;
    std::filesystem::path path(*chosen);
    // With defaultExt "txt", "notes" becomes "notes.txt", but "notes.v2" stays, as ".v2" counts as
    // an extension.
    if (!defaultExt.empty() && !path.has_extension()) path += "." + defaultExt;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    fileName_ = (ec ? path : absolute).string();
    return true;
}

}  // namespace qmv::platform
