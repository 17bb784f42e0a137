// Where the popup alarm window goes: at the right end of the screen, with
// its bottom edge on the taskbar's top edge.
#pragma once

#include "platform/ui/Backend.h"

namespace qmv::monitor {

// The popup's rectangle for a window of width × height. A taskbar at the
// bottom (the usual desktop) gets the popup right above its right end; a
// taskbar at the top, left or right gets it in the corner of the free area
// next to the taskbar's end, and without a taskbar the popup sits in the
// bottom-right corner of the screen, so that it is always on the screen.
platform::Rect popupPlacement(const platform::ScreenInfo& screen, int width, int height);

}  // namespace qmv::monitor
