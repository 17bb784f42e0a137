// The program's tray icon: docked into a freedesktop system tray (XEmbed)
// when one runs, otherwise a small always-on-top borderless window in the
// bottom-right corner of the desktop. It draws its own icon (a monitor with
// a pulse line); the dark phase of blinking draws an empty icon.
#pragma once

#include <string>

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
    Fl_Window* window() const { return window_; }
    bool docked() const;

  private:
    void showDocked(unsigned long tray);
    void showFallback();
    void makeWindow(int x, int y);
    void removeWindow();

    FltkBackend& backend_;
    Fl_Window* window_ = nullptr;
    FltkTrayIcon* icon_ = nullptr;
    unsigned long dockedTo_ = 0;
    bool lit_ = true;
    std::string tip_;
};

}  // namespace qmv::platform
