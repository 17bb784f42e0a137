// The tray icon of the main window: added, modified (icon shown or dark
// while blinking) and deleted, as the notification area takes it.
#pragma once

#include <string>

#include "platform/ui/Backend.h"

namespace qmv::monitor {

class TrayIcon {
  public:
    // Adding when the icon exists already has no effect.
    void add(const std::string& tip);
    void modify(bool withIcon, const std::string& tip);
    // Marks the start and the end of the blinking.
    void setBlinking(bool blinking);
    void remove();
    const platform::TrayIconState& state() const { return state_; }

  private:
    void publish();
    platform::TrayIconState state_;
};

}  // namespace qmv::monitor
