// The window system with real X11 windows, through FLTK 1.3: every form of
// the component model becomes an Fl_Double_Window with one FLTK widget per
// control, kept in step with the model by the form's peer. The loop waits in
// Fl::wait; message boxes are modal windows of our own whose wait runs the
// application's loop (timers keep ticking); the tray icon docks into a
// freedesktop system tray (XEmbed) or, without one, stays as a small
// always-on-top window in the bottom-right corner. How the model maps to
// FLTK: docs/ui-fltk.md.
//
// This header is free of FLTK and Xlib headers; the backend's own files
// include them through FltkInclude.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"

class Fl_Widget;
class Fl_Window;

namespace qmv::platform {

class FltkPeer;
class FltkTray;

// Waits in Fl::wait: X events, FLTK timeouts and the watched descriptors.
class FltkEventSource final : public EventSource {
  public:
    FltkEventSource() = default;
    ~FltkEventSource() override;
    FltkEventSource(const FltkEventSource&) = delete;
    FltkEventSource& operator=(const FltkEventSource&) = delete;

    bool wait(int timeoutMs) override;
    void watchFd(int fd, std::function<void()> onReadable) override;
    void unwatchFd(int fd) override;

    // Called once from a wait when the X connection was lost (the server
    // ended or dropped the program). Xlib then leaves the connection alone.
    std::function<void()> onDisplayLost;
    static bool displayLost();

    // Set while the backend keeps the application's timers ticking from
    // inside one of FLTK's own nested loops (an open menu): a wait(0) then
    // returns at once instead of re-entering Fl::wait. Waits that block (a
    // modal loop started from there) still wait.
    bool passive = false;

  private:
    static void onFdReady(int fd, void* self);
    std::map<int, std::function<void()>> watches_;
    bool fdFired_ = false;
    bool lossReported_ = false;
};

class FltkBackend final : public UiBackend {
  public:
    // Opens the X display named by DISPLAY; throws std::runtime_error when
    // there is none (the caller may then fall back to the headless backend).
    FltkBackend();
    ~FltkBackend() override;
    FltkBackend(const FltkBackend&) = delete;
    FltkBackend& operator=(const FltkBackend&) = delete;

    const char* name() const override { return "fltk"; }
    EventSource& events() override { return events_; }
    std::unique_ptr<FormPeer> createPeer(Form& form) override;
    // A modal dialog of our own; its wait runs Application::step, so timers
    // keep ticking. The close box (or Escape) answers IdNo for Yes/No boxes
    // and IdOk for OK boxes, as the original system does.
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    // The first screen (Fl::screen_xywh); the taskbar is the widest strip
    // the desktop's work area leaves free at an edge of it (hasTaskbar false
    // when there is none, e.g. without a window manager or panel).
    ScreenInfo screen() override;
    // The same from the two rectangles.
    static ScreenInfo screenFrom(const Rect& screen, const Rect& workArea);
    // The desktop's work area (the whole screen without a window manager).
    static Rect workArea();
    // Windows show the state; nothing is printed.
    void statusLine(const std::string&) override {}
    void trayChanged(const TrayIconState& state) override;
    // Pops the menu up at screen position (x, y) and runs the chosen item's
    // click() through Application::handleEvent. Returns after the choice.
    void popupMenu(PopupMenu& menu, int x, int y) override;
    void cursorPosition(int& x, int& y) override { pointerPosition(x, y); }
    // FLTK's file chooser (FltkFileDialog.cpp), modal; its wait runs
    // Application::step like a message box.
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    // Sets onMinimize, onDisplayLost and onTrayMouse.
    void setDesktopEvents(DesktopEvents desktop) override;

    // The X connection was lost: the program's session ends (called once,
    // from the loop). Without a handler the program goes on without windows.
    std::function<void()> onDisplayLost;

    // Mouse messages from the tray icon, with the system's values: a left
    // double click and a right button release.
    static constexpr int kTrayLeftDoubleClick = 0x0203;  // WM_LBUTTONDBLCLK
    static constexpr int kTrayRightButtonUp = 0x0205;    // WM_RBUTTONUP
    std::function<void(int mouseMessage)> onTrayMouse;

    // Where a menu of w × h opened at (x, y) goes: right of and below the
    // point when it fits, else left of or above it, always inside the work area.
    static Rect placeMenu(int x, int y, int w, int h, const Rect& workArea);

    // The window manager minimised a form's window (its minimise button, a
    // key, the task list), as the system command SC_MINIMIZE to the form.
    // Without a handler the window stays minimised.
    std::function<void(Form& form)> onMinimize;
    void windowMinimized(Form& form);

    // The mouse pointer's screen position (where a popup menu opens).
    static void pointerPosition(int& x, int& y);

    // Test accessors: the FLTK widget that shows a control (the window for a
    // form; null when the control has none), the innermost open message box,
    // and the tray icon's window (null before the icon was first added).
    Fl_Widget* widgetOf(const Control& control) const;
    Fl_Window* messageBoxWindow() const;
    Fl_Window* trayWindow() const;
    // True when the tray icon was handed to a system tray (XEmbed), false when
    // it shows as the fallback window or is absent.
    bool trayDocked() const;

    // Used by the backend's own files.
    void registerPeer(FltkPeer* peer);
    void unregisterPeer(FltkPeer* peer);
    // Modal windows (modal forms, message boxes) block input to the windows
    // of the program shown before them, as on the original system; windows
    // shown later (an alarm popup) and the tray icon stay usable.
    void windowShown(const Fl_Window* window, bool modal);
    void windowHidden(const Fl_Window* window);
    bool inputBlocked(const Fl_Window* window) const;
    // The window a modal window (form or message box) belongs to: the form
    // that owns it when shown, else the innermost modal window, else the
    // main form; null when none of them is on the screen.
    Fl_Window* ownerOf(const Fl_Window* window, const Form* ownerForm) const;
    // True for a window of the program that stays on top of others.
    bool staysOnTop(const Fl_Window* window) const;
    // Shows the window as the owner's transient (the window manager keeps it
    // above its owner), on top with a stay-on-top owner; a plain show
    // without an owner.
    static void showOwned(Fl_Window& window, Fl_Window* owner, bool onTop);
    // One turn of the application's loop (FLTK's alone without an
    // application) for a modal window's wait; false, without waiting, once
    // the session ended or the X server went: the modal window then closes.
    bool modalStep();
    void trayMouse(int mouseMessage);
    // A window of the program appeared, moved or went: the tray's stand-in
    // window keeps clear of them.
    void windowsMoved();
    FltkEventSource& fltkEvents() { return events_; }

  private:
    FltkEventSource events_;
    std::vector<FltkPeer*> peers_;
    std::vector<const Fl_Window*> modal_;
    std::map<const Fl_Window*, uint64_t> shownAt_;
    uint64_t showCount_ = 0;
    std::vector<Fl_Window*> messageBoxes_;
    std::vector<const Fl_Window*> onTopBoxes_;
    std::unique_ptr<FltkTray> tray_;
};

}  // namespace qmv::platform
