/*
 * Talks to the X server, the window manager and the system tray through window properties and
 * client messages. Setters look up an atom by name, then write a property or send a message.
 * Readers fetch properties through one helper that yields an empty list when nothing usable is
 * there, and each turns that into its own default. Window state is not cached here but read back
 * from the server; the one shared variable is the error code used while a tray request is watched.
 * Functions that change a window return early on a null display or a zero window.
 */
#include "platform/ui/fltk/FltkX11.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace qmv::platform::x11 {

namespace {

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;
constexpr long kSystemTrayRequestDock = 0;

// A client message of 32-bit values about window, sent to target.
void sendClientMessage(Display* display, ::Window target, long eventMask, ::Window window,
                       Atom type, std::initializer_list<long> values) {
    // Zeroing the event matters: entries of data.l that the caller leaves out are sent as 0. The
    // array holds five longs, so values may have at most five entries.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy(values.begin(), values.end(), event.xclient.data.l);
    XSendEvent(display, target, 0, eventMask, &event);
}

// The same to the window manager, which listens on the root window.
void tellWindowManager(Display* display, ::Window window, Atom type,
                       std::initializer_list<long> values) {
    // The window manager selects these masks on the root window, so the event is addressed there
    // while its window field names the window concerned.
    sendClientMessage(display, DefaultRootWindow(display),
                      SubstructureRedirectMask | SubstructureNotifyMask, window, type, values);
}

// Global because Xlib passes an error handler no user pointer. Holds the last error code caught, 0
// for none; traps share it, so they must not overlap.
int g_trappedError = 0;

int trapError(Display*, XErrorEvent* error) {
    g_trappedError = error->error_code;
    return 0;
}

// Collects X errors of the requests made while alive instead of letting
// FLTK's handler report them (a tray window may vanish at any time).
class ErrorTrap {
  public:
    // Requests are buffered and their errors arrive later. Syncing before the switch lets errors
    // of earlier requests reach the previous handler instead of being blamed on this trap.
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, 0);
        g_trappedError = 0;
        previous_ = XSetErrorHandler(trapError);
    }
    // Syncs before restoring, so late errors of the trapped requests still land in trapError and
    // not in the previous handler.
    ~ErrorTrap() {
        XSync(display_, 0);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Needs the round trip: without it the server may not yet have processed the request, and its
    // error would be missed.
    bool failed() {
        XSync(display_, 0);
        return g_trappedError != 0;
    }

  private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// The last argument 0 makes the server create an atom that does not exist yet, so setters work
// even if no other client has used the name.
Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, 0);
}

// The 32-bit items of a window property of the given type (Xlib hands them
// over as longs); empty when the property is missing or of another type.
template <class Item>
std::vector<Item> propertyItems(Display* display, ::Window window, Atom property, Atom itemType,
                                long maxItems) {
    // Xlib returns format 32 data as an array of long, even where long has 64 bits. An Item of
    // another width would make the cast below step through the data wrongly.
    static_assert(sizeof(Item) == sizeof(long));
    std::vector<Item> result;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads from offset 0 without deleting the property. Items beyond maxItems are left out, and
    // the data is freed even when type or format does not match.
    if (XGetWindowProperty(display, window, property, 0, maxItems, 0, itemType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == itemType && format == 32) {
            const auto* items = reinterpret_cast<const Item*>(data);
            result.assign(items, items + count);
        }
        XFree(data);
    }
    return result;
}

std::vector<Atom> atomList(Display* display, ::Window window, Atom property) {
    return propertyItems<Atom>(display, window, property, XA_ATOM, 64);
}

}  // namespace

void setOpacity(Display* display, ::Window window, int alpha) {
    if (display == nullptr || window == 0) return;
    const Atom property = atom(display, "_NET_WM_WINDOW_OPACITY");
    alpha = std::clamp(alpha, 0, 255);
    if (alpha >= 255) {
        // A window without the property counts as opaque, so full opacity is stored as no property
        // at all; opacity() then reports 255.
        XDeleteProperty(display, window, property);
        return;
    }
    // 64-bit arithmetic keeps the product from overflowing. 0xFFFFFFFF / 255 is exactly
    // 0x01010101, so alpha 128 gives 0x80808080. The variable is a long because format 32 data is
    // passed to Xlib as longs.
    const unsigned long value =
        static_cast<unsigned long>(static_cast<uint64_t>(alpha) * 0xFFFFFFFFull / 255u);
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

int opacity(Display* display, ::Window window) {
    const auto values = propertyItems<unsigned long>(
        display, window, atom(display, "_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 1);
    if (values.size() != 1) return 255;
    // Where long has 64 bits, the upper half is not part of the property and may repeat its sign
    // bit.
    const unsigned long value = values[0] & 0xFFFFFFFFul;
    // Adding half the divisor rounds to nearest: 0x80808080 gives back 128, and 0x80000000 gives
    // 128 where plain division would give 127.
    return static_cast<int>((static_cast<uint64_t>(value) * 255u + 0x7FFFFFFFu) / 0xFFFFFFFFull);
}

void setAbove(Display* display, ::Window window, bool above, bool fresh) {
    if (display == nullptr || window == 0) return;
    const Atom state = atom(display, "_NET_WM_STATE");
    const Atom stateAbove = atom(display, "_NET_WM_STATE_ABOVE");
    if (fresh) {
        // The list is read first so that other states already in the property survive the
        // replacement.
        std::vector<Atom> atoms = atomList(display, window, state);
        const bool has = std::find(atoms.begin(), atoms.end(), stateAbove) != atoms.end();
        if (above && !has) atoms.push_back(stateAbove);
        if (!above && has) std::erase(atoms, stateAbove);
        if (above != has) {
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()),
                            static_cast<int>(atoms.size()));
        }
        if (!above) return;  // nothing to tell a window manager about a new window
    }
    // EWMH order: action, first state, second state (0 for none), source. A fresh window that is
    // to stay above gets this message as well as the property.
    tellWindowManager(display, window, state,
                      {above ? kNetWmStateAdd : kNetWmStateRemove, static_cast<long>(stateAbove), 0,
                       kSourceApplication});
}

void activate(Display* display, ::Window window) {
    if (display == nullptr || window == 0) return;
    // The third entry, the requester's own active window, stays 0 from the zeroed event.
    tellWindowManager(display, window, atom(display, "_NET_ACTIVE_WINDOW"),
                      {kSourceApplication, CurrentTime});
}

bool aboveInProperty(Display* display, ::Window window) {
    const std::vector<Atom> atoms = atomList(display, window, atom(display, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), atom(display, "_NET_WM_STATE_ABOVE")) !=
           atoms.end();
}

namespace {

std::vector<long> cardinals(Display* display, ::Window window, const char* name) {
    // 256 items are enough for the work areas of 64 desktops at four numbers each.
    return propertyItems<long>(display, window, atom(display, name), XA_CARDINAL, 256);
}

// The two kMwmHints bits go into the first field of the hints and tell which later fields count;
// the kMwmDecor bits form the third field. kIconicState is a value of WM_STATE, not a Motif hint.
constexpr long kMwmHintsFunctions = 1;
constexpr long kMwmHintsDecorations = 2;
constexpr long kMwmDecorBorder = 2;
constexpr long kMwmDecorTitle = 8;
constexpr long kMwmDecorMenu = 16;
constexpr long kMwmDecorMinimize = 32;
constexpr long kIconicState = 3;
}  // namespace

void setFrameButtons(Display* display, ::Window window, bool close, bool minimize) {
    if (display == nullptr || window == 0) return;
    const Atom property = atom(display, "_MOTIF_WM_HINTS");
    long functions = kMwmFuncMove;
    long decorations = kMwmDecorBorder | kMwmDecorTitle;
    if (close) {
        functions |= kMwmFuncClose;
        decorations |= kMwmDecorMenu;
    }
    if (minimize) {
        functions |= kMwmFuncMinimize;
        decorations |= kMwmDecorMinimize;
    }
    // The last two fields are not flagged as valid, so they stay 0. With close but not minimize
    // the array is {3, 36, 26, 0, 0}.
    const long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations, 0, 0};
    // The property atom is also its type. frameFunctions() asks for that same type and would
    // return -1 for any other.
    XChangeProperty(display, window, property, property, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

long frameFunctions(Display* display, ::Window window) {
    const Atom property = atom(display, "_MOTIF_WM_HINTS");
    const auto hints = propertyItems<long>(display, window, property, property, 5);
    // The second field only means something if the flag bit in the first says so.
    if (hints.size() < 2 || (hints[0] & kMwmHintsFunctions) == 0) return -1;
    return hints[1];
}

bool iconic(Display* display, ::Window window) {
    const Atom property = atom(display, "WM_STATE");
    const auto state = propertyItems<long>(display, window, property, property, 2);
    // A window without WM_STATE, such as one the window manager has not taken over, counts as not
    // iconic.
    return !state.empty() && state[0] == kIconicState;
}

bool workArea(Display* display, int& x, int& y, int& w, int& h) {
    if (display == nullptr) return false;
    const ::Window root = DefaultRootWindow(display);
    const std::vector<long> areas = cardinals(display, root, "_NET_WORKAREA");
    const std::vector<long> current = cardinals(display, root, "_NET_CURRENT_DESKTOP");
    size_t desktop = current.empty() ? 0 : static_cast<size_t>(current[0]);
    // Each desktop has four numbers. Desktop 2 needs 12 of them and uses entries 8 to 11; if the
    // list is shorter, the first desktop's area is used.
    if (areas.size() < 4 * (desktop + 1)) desktop = 0;
    if (areas.size() < 4) return false;
    x = static_cast<int>(areas[4 * desktop]);
    y = static_cast<int>(areas[4 * desktop + 1]);
    w = static_cast<int>(areas[4 * desktop + 2]);
    h = static_cast<int>(areas[4 * desktop + 3]);
    // The outputs are already written here, so a caller must go by the result and not by x, y, w
    // and h.
    return w > 0 && h > 0;
}

::Window traySelectionOwner(Display* display, int screen) {
    if (display == nullptr) return 0;
    char name[64];
    // Each screen has its own tray selection; screen 0 gives "_NET_SYSTEM_TRAY_S0".
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
    return XGetSelectionOwner(display, atom(display, name));
}

bool requestDock(Display* display, ::Window tray, ::Window icon) {
    if (display == nullptr || tray == 0 || icon == 0) return false;
    // Must exist before the message is sent, so that a tray window destroyed since the lookup
    // shows up as a false result. True means only that the X server raised no error, not that the
    // tray has embedded the icon.
    ErrorTrap trap(display);
    // With an empty event mask the server delivers the event to the client that created the tray
    // window.
    sendClientMessage(display, tray, NoEventMask, tray, atom(display, "_NET_SYSTEM_TRAY_OPCODE"),
                      {CurrentTime, kSystemTrayRequestDock, static_cast<long>(icon)});
    return !trap.failed();
}

void setXembedInfo(Display* display, ::Window window, bool mapped) {
    if (display == nullptr || window == 0) return;
    const Atom info = atom(display, "_XEMBED_INFO");
    // Bit 0 of the second item is the mapped flag, by which the embedder decides whether to show
    // the icon.
    const long data[2] = {0, mapped ? 1 : 0};
    XChangeProperty(display, window, info, info, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
}

}  // namespace qmv::platform::x11
