// File dialogs of the class library: a component that asks the window system
// for a file name when executed.
#pragma once

#include <string>

#include "platform/ui/Backend.h"
#include "platform/ui/Component.h"

namespace qmv::platform {

class FileDialog : public Component {
  public:
    // Filter as the class library writes it: "Description|pattern|...".
    std::string filter;
    // Extension (without dot) added to a chosen name that has none.
    std::string defaultExt;
    std::string initialDir;
    std::string title;

    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name) { fileName_ = std::move(name); }

    // Shows the dialog through the application's window system. True when a
    // file was chosen; fileName() then holds its full path.
    bool execute();

  protected:
    FileDialog(Component* owner, std::string name, std::string className, FileDialogKind kind)
        : Component(owner, std::move(name), std::move(className)), kind_(kind) {}

  private:
    FileDialogKind kind_;
    std::string fileName_;
};

class OpenDialog final : public FileDialog {
  public:
    OpenDialog(Component* owner, std::string name)
        : FileDialog(owner, std::move(name), "TOpenDialog", FileDialogKind::Open) {}
};

class SaveDialog final : public FileDialog {
  public:
    SaveDialog(Component* owner, std::string name)
        : FileDialog(owner, std::move(name), "TSaveDialog", FileDialogKind::Save) {}
};

}  // namespace qmv::platform
