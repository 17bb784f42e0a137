#include "platform/ui/fltk/FltkBackend.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/app/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/fltk/FltkInternal.h"
#include "platform/ui/fltk/FltkTray.h"
#include "platform/ui/fltk/FltkX11.h"

// Fontconfig (under FLTK's Xft fonts) keeps its caches until the process
// ends; LeakSanitizer would report them at exit of every program that shows
// a window. A program linking this backend gets the suppression (programs
// that load the backend's module get it from the backend choice).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace qmv::platform {

using namespace fltkui;

namespace {
// FLTK's pop-up menu metrics: the space between items, the frame around
// them, and what it adds to the widest label (margins, room for a check).
constexpr int kMenuLeading = 4;
constexpr int kMenuFrame = 6;
constexpr int kMenuExtraWidth = 24;
}  // namespace

// ---- event source --------------------------------------------------------------

FltkEventSource::~FltkEventSource() {
    for (const auto& [fd, handler] : watches_) Fl::remove_fd(fd, FL_READ);
}

namespace {

bool g_displayLost = false;

// Xlib ends the process when the connection to the X server breaks. The
// program's session ends instead: note it, and let Xlib go on, which leaves
// the dead connection alone from then on.
int onIoError(Display*) {
    g_displayLost = true;
    return 0;
}

void onIoErrorExit(Display*, void*) {}

}  // namespace

bool FltkEventSource::displayLost() {
    return g_displayLost;
}

bool FltkEventSource::wait(int timeoutMs) {
    if (passive && timeoutMs == 0) return false;
    fdFired_ = false;
    // Fl::wait() without a limit returns after every event; a huge limit
    // waits as long as nothing happens.
    const double seconds = timeoutMs < 0 ? 1e20 : timeoutMs / 1000.0;
    const double handled = Fl::wait(seconds);
    if (g_displayLost && !lossReported_) {
        lossReported_ = true;
        // The closed socket stays readable: FLTK must stop waiting on it.
        Fl::remove_fd(ConnectionNumber(fl_display));
        if (onDisplayLost) onDisplayLost();
        return true;
    }
    return handled > 0 || fdFired_;
}

void FltkEventSource::watchFd(int fd, std::function<void()> onReadable) {
    unwatchFd(fd);
    watches_[fd] = std::move(onReadable);
    Fl::add_fd(fd, FL_READ, &FltkEventSource::onFdReady, this);
}

void FltkEventSource::unwatchFd(int fd) {
    if (watches_.erase(fd) != 0) Fl::remove_fd(fd, FL_READ);
}

void FltkEventSource::onFdReady(int fd, void* self) {
    auto* source = static_cast<FltkEventSource*>(self);
    // Look the watch up again: a handler may have removed it.
    auto it = source->watches_.find(fd);
    if (it == source->watches_.end()) return;
    auto handler = it->second;
    source->fdFired_ = true;
    handler();
}

// ---- backend -------------------------------------------------------------------

FltkBackend::FltkBackend() {
    if (fl_display == nullptr) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            throw std::runtime_error("FLTK backend: cannot open the X display (is DISPLAY set?)");
        }
        fl_open_display(display);
    }
    XSetIOErrorHandler(onIoError);
    XSetIOErrorExitHandler(fl_display, onIoErrorExit, nullptr);
    events_.onDisplayLost = [this] {
        if (onDisplayLost) runHandler(onDisplayLost);
    };
    Fl::scheme("gtk+");
    // The original's button face colour for dialogs, menus and tooltips.
    Fl::background(colors::BtnFace.r, colors::BtnFace.g, colors::BtnFace.b);
    Fl::visible_focus(1);
    plainLabel();
    useFontFamilies();
}

FltkBackend::~FltkBackend() {
    tray_.reset();
    for (FltkPeer* peer : peers_) peer->detachBackend();
    peers_.clear();
}

void FltkBackend::setDesktopEvents(DesktopEvents desktop) {
    onMinimize = std::move(desktop.minimized);
    onDisplayLost = std::move(desktop.displayLost);
    onTrayMouse = std::move(desktop.trayMouse);
}

std::unique_ptr<FormPeer> FltkBackend::createPeer(Form& form) {
    return std::make_unique<FltkPeer>(*this, form);
}

ScreenInfo FltkBackend::screen() {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    Fl::screen_xywh(x, y, w, h, 0);
    return screenFrom(Rect{x, y, w, h}, workArea());
}

Rect FltkBackend::workArea() {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    if (!x11::workArea(fl_display, x, y, w, h)) Fl::screen_xywh(x, y, w, h, 0);
    return Rect{x, y, w, h};
}

ScreenInfo FltkBackend::screenFrom(const Rect& screen, const Rect& work) {
    ScreenInfo info;
    info.width = screen.width;
    info.height = screen.height;
    const int screenRight = screen.left + screen.width;
    const int screenBottom = screen.top + screen.height;
    const int top = std::max(0, work.top - screen.top);
    const int bottom = std::max(0, screenBottom - (work.top + work.height));
    const int left = std::max(0, work.left - screen.left);
    const int right = std::max(0, screenRight - (work.left + work.width));
    const int widest = std::max({top, bottom, left, right});
    info.hasTaskbar = widest > 0;
    // Without a taskbar its top is the screen's bottom edge.
    if (!info.hasTaskbar) {
        info.taskbar = Rect{0, screen.height, screen.width, 0};
    } else if (widest == bottom) {
        info.taskbar = Rect{0, screen.height - bottom, screen.width, bottom};
    } else if (widest == top) {
        info.taskbar = Rect{0, 0, screen.width, top};
    } else if (widest == left) {
        info.taskbar = Rect{0, 0, left, screen.height};
    } else {
        info.taskbar = Rect{screen.width - right, 0, right, screen.height};
    }
    return info;
}

void FltkBackend::trayChanged(const TrayIconState& state) {
    if (!tray_) {
        if (!state.present) return;
        tray_ = std::make_unique<FltkTray>(*this);
        windowsMoved();
    }
    tray_->update(state);
}

void FltkBackend::windowsMoved() {
    if (!tray_) return;
    std::vector<Rect> windows;
    for (FltkPeer* peer : peers_) {
        const Fl_Widget* w = peer->widgetOf(peer->form());
        if (w != nullptr && w->visible()) windows.push_back(Rect{w->x(), w->y(), w->w(), w->h()});
    }
    tray_->keepClearOf(windows);
}

void FltkBackend::windowMinimized(Form& form) {
    if (!onMinimize) return;
    auto handler = onMinimize;
    runHandler([&] { handler(form); });
}

bool FltkBackend::modalStep() {
    if (Application::exists() && Application::current().terminated()) return false;
    if (FltkEventSource::displayLost()) return false;
    if (Application::exists()) {
        // A modal wait opened from inside a menu waits for real.
        const bool passive = std::exchange(events_.passive, false);
        Application::current().step(INT64_MAX);
        events_.passive = passive;
    } else {
        Fl::wait(1e20);
    }
    return true;
}

void FltkBackend::trayMouse(int mouseMessage) {
    if (!onTrayMouse) return;
    auto handler = onTrayMouse;
    runHandler([&] { handler(mouseMessage); });
}

void FltkBackend::popupMenu(PopupMenu& menu, int x, int y) {
    std::vector<std::string> labels;
    std::vector<MenuItem*> shown;
    for (MenuItem* item : menu.items) {
        if (!item->visible) continue;
        labels.push_back(item->caption);  // '&' marks the key as in FLTK menus
        shown.push_back(item);
    }
    if (shown.empty()) return;
    std::vector<Fl_Menu_Item> items(shown.size() + 1);
    for (size_t i = 0; i < shown.size(); ++i) {
        Fl_Menu_Item& m = items[i];
        m = Fl_Menu_Item{};
        m.text = labels[i].c_str();
        m.user_data_ = shown[i];
        m.flags = shown[i]->enabled ? 0 : FL_MENU_INACTIVE;
        m.labeltype_ = plainLabel();
        m.labelfont_ = FL_HELVETICA;
        m.labelsize_ = 12;
        m.labelcolor_ = FL_FOREGROUND_COLOR;
    }
    items.back() = Fl_Menu_Item{};
    // Placed inside the work area before it opens: FLTK would otherwise push
    // a menu that reaches off the screen under the pointer, where the next
    // click lands on another item than the one the user sees.
    int menuW = 0;
    int menuH = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        int itemH = 0;
        menuW = std::max(menuW, items[i].measure(&itemH, nullptr));
        menuH += itemH + kMenuLeading;
    }
    const Rect place = placeMenu(x, y, menuW + kMenuExtraWidth, menuH + kMenuFrame, workArea());
    x = place.left;
    y = place.top;
    menu.isOpen = true;
    const Fl_Menu_Item* picked = nullptr;
    {
        // FLTK's menus grab the pointer through a shown window; when none is
        // shown (everything hidden to the tray) a one-pixel one stands in.
        std::unique_ptr<Fl_Window> anchor;
        if (Fl::first_window() == nullptr) {
            Fl_Group::current(nullptr);
            anchor = std::make_unique<Fl_Window>(x, y, 1, 1);
            anchor->end();
            anchor->set_override();
            anchor->show();
        }
        LoopPump pump(events_);
        // popup() takes coordinates in the window of the last event.
        const int originX = Fl::event_x_root() - Fl::event_x();
        const int originY = Fl::event_y_root() - Fl::event_y();
        picked = items[0].popup(x - originX, y - originY);
    }
    menu.isOpen = false;
    if (picked == nullptr || picked->user_data() == nullptr) return;
    auto* item = static_cast<MenuItem*>(picked->user_data());
    if (std::find(menu.items.begin(), menu.items.end(), item) == menu.items.end()) return;
    runHandler([item] { item->click(); });
}

Rect FltkBackend::placeMenu(int x, int y, int w, int h, const Rect& work) {
    const int right = work.left + work.width;
    const int bottom = work.top + work.height;
    // Opens to the right of and below the point, else to the left or above.
    int left = x + w <= right ? x : x - w;
    int top = y + h <= bottom ? y : y - h;
    left = std::max(work.left, std::min(left, right - w));
    top = std::max(work.top, std::min(top, bottom - h));
    return Rect{left, top, w, h};
}

void FltkBackend::pointerPosition(int& x, int& y) {
    Fl::get_mouse(x, y);
}

Fl_Widget* FltkBackend::widgetOf(const Control& control) const {
    for (const FltkPeer* peer : peers_) {
        if (Fl_Widget* w = peer->widgetOf(control)) return w;
    }
    return nullptr;
}

Fl_Window* FltkBackend::messageBoxWindow() const {
    return messageBoxes_.empty() ? nullptr : messageBoxes_.back();
}

Fl_Window* FltkBackend::trayWindow() const {
    return tray_ ? tray_->window() : nullptr;
}

bool FltkBackend::trayDocked() const {
    return tray_ && tray_->docked();
}

void FltkBackend::registerPeer(FltkPeer* peer) {
    peers_.push_back(peer);
}

void FltkBackend::unregisterPeer(FltkPeer* peer) {
    std::erase(peers_, peer);
}

void FltkBackend::windowShown(const Fl_Window* window, bool modal) {
    shownAt_[window] = ++showCount_;
    if (modal && std::find(modal_.begin(), modal_.end(), window) == modal_.end())
        modal_.push_back(window);
}

void FltkBackend::windowHidden(const Fl_Window* window) {
    shownAt_.erase(window);
    std::erase(modal_, window);
}

Fl_Window* FltkBackend::ownerOf(const Fl_Window* window, const Form* ownerForm) const {
    auto onScreen = [window](Fl_Widget* w) -> Fl_Window* {
        auto* candidate = w != nullptr ? w->as_window() : nullptr;
        if (candidate == nullptr || candidate == window || !candidate->shown() ||
            !candidate->visible()) {
            return nullptr;
        }
        return candidate;
    };
    if (ownerForm != nullptr) {
        if (Fl_Window* owner = onScreen(widgetOf(*ownerForm))) return owner;
    }
    for (auto it = modal_.rbegin(); it != modal_.rend(); ++it) {
        if (Fl_Window* owner = onScreen(const_cast<Fl_Window*>(*it))) return owner;
    }
    if (Application::exists() && Application::current().mainForm != nullptr) {
        return onScreen(widgetOf(*Application::current().mainForm));
    }
    return nullptr;
}

bool FltkBackend::staysOnTop(const Fl_Window* window) const {
    for (FltkPeer* peer : peers_) {
        if (peer->widgetOf(peer->form()) == window) return peer->staysOnTop();
    }
    return std::find(onTopBoxes_.begin(), onTopBoxes_.end(), window) != onTopBoxes_.end();
}

void FltkBackend::showOwned(Fl_Window& window, Fl_Window* owner, bool onTop) {
    if (owner == nullptr || !owner->shown()) {
        window.clear_modal_states();
        window.show();
        return;
    }
    const bool fresh = !window.shown();
    // FLTK makes a non-modal window transient for its first window when it
    // creates the X window, before mapping it: the owner goes first.
    window.set_non_modal();
    Fl::first_window(owner);
    window.show();
    const ::Window xid = fl_xid(&window);
    XSetTransientForHint(fl_display, xid, fl_xid(owner));
    // Above a stay-on-top owner, in its layer.
    if (onTop) x11::setAbove(fl_display, xid, true, fresh);
    XRaiseWindow(fl_display, xid);
    XFlush(fl_display);
}

bool FltkBackend::inputBlocked(const Fl_Window* window) const {
    if (modal_.empty() || modal_.back() == window) return false;
    auto shown = [this](const Fl_Window* w) {
        auto it = shownAt_.find(w);
        return it == shownAt_.end() ? uint64_t{0} : it->second;
    };
    return shown(window) < shown(modal_.back());
}

}  // namespace qmv::platform
