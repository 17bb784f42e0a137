// The monitor's pictures, drawn in code so that no image files travel with
// the program: the popup's alarm sign, the password panel's padlock strip,
// the main window's logo and the tray icon.
#pragma once

#include "platform/ui/Control.h"

namespace qmv::monitor {

// Picture sizes the designs are laid out for.
struct PictureSize {
    int width;
    int height;
};
inline constexpr PictureSize kAlarmPictureSize{49, 49};
inline constexpr PictureSize kPadlockPictureSize{150, 33};
inline constexpr PictureSize kLogoPictureSize{100, 24};
inline constexpr int kTrayIconSmall = 16;
inline constexpr int kTrayIconLarge = 22;

// Red warning triangle with a black "!" on a transparent background.
platform::Picture alarmPicture();
// Padlock followed by a fading stripe, on a transparent background.
platform::Picture padlockPicture();
// Blue plate with a white pulse line.
platform::Picture logoPicture();
// Square tray icon of size × size pixels (16 or 22 in practice): the logo's
// pulse line on a rounded blue plate. Sizes below 1 give an empty picture.
platform::Picture trayIconPicture(int size);

}  // namespace qmv::monitor
