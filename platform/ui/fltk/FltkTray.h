// The program's tray icon: docked into a freedesktop system tray (XEmbed)
// when one runs, otherwise a small always-on-top borderless window in the
// bottom-right corner of the desktop. It draws its own icon (a monitor with
// a pulse line); the dark phase of blinking draws an empty icon.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Backend.h"

class Fl_Window;

namespace qmv::platform {

class FltkBackend;
class FltkTrayIcon;

class FltkTray {
  public:
    explicit FltkTray(FltkBackend& backend);
    ~FltkTray();
    FltkTray(const FltkTray&) = delete;
    FltkTray& operator=(const FltkTray&) = delete;

    void update(const TrayIconState& state);
    // Without a system tray the stand-in window keeps clear of the program's
    // windows (the alarm popup sits in the same corner): it goes above any
    // that would cover it, and back to the corner when they are gone.
    void keepClearOf(const std::vector<Rect>& windows);
    // Where the stand-in goes: the bottom-right corner of the work area, or
    // straight above the windows that cover that place.
    static Rect standInPlace(const Rect& workArea, const std::vector<Rect>& windows);
    Fl_Window* window() const { return window_; }
    bool docked() const;

  private:
    void showDocked(unsigned long tray);
    void showFallback();
    void makeWindow(int x, int y);
    void removeWindow();

    FltkBackend& backend_;
    std::vector<Rect> clearOf_;
    Fl_Window* window_ = nullptr;
    FltkTrayIcon* icon_ = nullptr;
    unsigned long dockedTo_ = 0;
    bool lit_ = true;
    std::string tip_;
};

}  // namespace qmv::platform
