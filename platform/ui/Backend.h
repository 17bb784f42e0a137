// What a window system gives the component model: a peer per form that
// mirrors the model, message boxes, the screen, the tray icon and an event
// source for the loop.
#pragma once

#include <functional>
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
    // The program moved the focus to the control (null: to none of them).
    virtual void focus(Control*) {}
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

// What the desktop reports beyond a form's own events, as the program
// handles it. A window system without a desktop never reports them.
struct DesktopEvents {
    // The window manager minimised a form's window (its button, a key, the task list).
    std::function<void(Form& form)> minimized;
    // The connection to the display broke (the desktop session closed).
    std::function<void()> displayLost;
    // A mouse message on the tray icon, with the system's values
    // (0x0203 left double click, 0x0205 right button up).
    std::function<void(int mouseMessage)> trayMouse;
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
    // Sends on the status lines held since the last call; the loop calls it
    // before it looks at the outside world or waits.
    virtual void flushLines() {}
    // Tray icon: called with the new state after every change.
    virtual void trayChanged(const TrayIconState& state) = 0;
    virtual void popupMenu(PopupMenu& menu, int x, int y) = 0;
    // Where the mouse pointer is on the screen.
    virtual void cursorPosition(int& x, int& y) { x = y = 0; }
    // Asks for a file; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest&) { return std::nullopt; }
    // Where the desktop's own events go; replaces what was set before.
    virtual void setDesktopEvents(DesktopEvents) {}
};

}  // namespace qmv::platform
