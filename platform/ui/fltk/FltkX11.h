// The few X11 conversations FLTK 1.3 has no words for: window opacity, the
// stay-on-top state and the freedesktop system tray. Every call is harmless
// when no window manager, compositor or tray runs: properties are only
// hints, and messages to nobody are dropped.
#pragma once

#include "platform/ui/fltk/FltkInclude.h"

namespace qmv::platform::x11 {

// Sets _NET_WM_WINDOW_OPACITY (CARDINAL, alpha * 0xFFFFFFFF / 255) when
// alpha < 255 and removes it at 255.
void setOpacity(Display* display, ::Window window, int alpha);
// The window's opacity property as alpha (0..255); 255 when absent.
int opacity(Display* display, ::Window window);

// Stay on top: _NET_WM_STATE_ABOVE. A window just created (fresh) gets the
// state in its _NET_WM_STATE property, which the window manager reads when
// it takes the window; a window it already manages gets the EWMH client
// message to the root window.
void setAbove(Display* display, ::Window window, bool above, bool fresh);
// True when the window's _NET_WM_STATE property lists _NET_WM_STATE_ABOVE.
bool aboveInProperty(Display* display, ::Window window);

// The window manager's functions and decorations of a framed window
// (_MOTIF_WM_HINTS): move always, close with the system menu, minimise when
// asked; never resize or maximise (the forms have a fixed size).
void setFrameButtons(Display* display, ::Window window, bool close, bool minimize);
// The functions the window's _MOTIF_WM_HINTS allow (-1 when absent).
long frameFunctions(Display* display, ::Window window);
inline constexpr long kMwmFuncMove = 4;
inline constexpr long kMwmFuncMinimize = 8;
inline constexpr long kMwmFuncClose = 32;

// True when the window manager has iconified the window (WM_STATE).
bool iconic(Display* display, ::Window window);
// Asks the window manager to restore (when minimised), raise and activate
// the window (_NET_ACTIVE_WINDOW, from an application).
void activate(Display* display, ::Window window);

// The desktop's work area (_NET_WORKAREA of the current desktop, as the
// window manager keeps it up to date); false when no window manager sets it.
bool workArea(Display* display, int& x, int& y, int& w, int& h);

// The window owning the selection _NET_SYSTEM_TRAY_S<screen>; 0 when no
// system tray runs.
::Window traySelectionOwner(Display* display, int screen);
// Asks the tray to embed the icon window (SYSTEM_TRAY_REQUEST_DOCK).
// Returns false when the tray vanished meanwhile.
bool requestDock(Display* display, ::Window tray, ::Window icon);
// _XEMBED_INFO: protocol version 0, mapped flag as given.
void setXembedInfo(Display* display, ::Window window, bool mapped);

}  // namespace qmv::platform::x11
