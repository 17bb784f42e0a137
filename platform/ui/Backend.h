// What a window system gives the component model: a peer per form that
// mirrors the model, message boxes, the screen, the tray icon and an event
// source for the loop.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/app/EventSource.h"
#include "platform/ui/Types.h"

namespace qmv::platform {

class Control;
class Form;
class PopupMenu;

class FormPeer {
  public:
    virtual ~FormPeer() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void changed(Control& control, Property property) = 0;
    // Raises the window above others (activation by the program).
    virtual void bringToFront() {}
};

struct ScreenInfo {
    int width = 1024;
    int height = 768;
    // The taskbar's rectangle; empty when the desktop has none.
    Rect taskbar{0, 738, 1024, 30};
    bool hasTaskbar = true;
};

// The tray icon as the program fills it: tip text and whether the icon is
// drawn (blinking clears it).
struct TrayIconState {
    bool present = false;
    bool iconShown = true;
    std::string tip;
    // The owner blinks the icon (iconShown alternates); told so that a
    // backend without a screen can report the blinking once, not each blink.
    bool blinking = false;
};

enum class FileDialogKind { Open, Save };

// What a file dialog asks: filter as "Description|pattern|...", the folder
// it opens in and the name it proposes.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string filter;
    std::string initialDir;
    std::string fileName;
};

class UiBackend {
  public:
    virtual ~UiBackend() = default;
    virtual const char* name() const = 0;
    virtual EventSource& events() = 0;
    virtual std::unique_ptr<FormPeer> createPeer(Form& form) = 0;
    // Shows a message box and returns the answer (mb::IdYes ...).
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    virtual ScreenInfo screen() = 0;
    // One line of program status for people watching without windows.
    virtual void statusLine(const std::string& line) = 0;
    // Tray icon: called with the new state after every change.
    virtual void trayChanged(const TrayIconState& state) = 0;
    virtual void popupMenu(PopupMenu& menu, int x, int y) = 0;
    // Where the mouse pointer is on the screen.
    virtual void cursorPosition(int& x, int& y) { x = y = 0; }
    // Asks for a file; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest&) { return std::nullopt; }
};

}  // namespace qmv::platform
