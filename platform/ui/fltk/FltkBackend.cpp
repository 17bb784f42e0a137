#include "platform/ui/fltk/FltkBackend.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/fltk/FltkInternal.h"
#include "platform/ui/fltk/FltkTray.h"

// Fontconfig (under FLTK's Xft fonts) keeps its caches until the process
// ends; LeakSanitizer would report them at exit of every program that shows
// a window. Any program linking this backend gets the suppression.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace qmv::platform {

using namespace fltkui;

// ---- event source --------------------------------------------------------------

FltkEventSource::~FltkEventSource() {
    for (const auto& [fd, handler] : watches_) Fl::remove_fd(fd, FL_READ);
}

bool FltkEventSource::wait(int timeoutMs) {
    if (passive && timeoutMs == 0) return false;
    fdFired_ = false;
    // Fl::wait() without a limit returns after every event; a huge limit
    // waits as long as nothing happens.
    const double seconds = timeoutMs < 0 ? 1e20 : timeoutMs / 1000.0;
    const double handled = Fl::wait(seconds);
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
    Fl::scheme("gtk+");
    // The original's button face colour for dialogs, menus and tooltips.
    Fl::background(colors::BtnFace.r, colors::BtnFace.g, colors::BtnFace.b);
    Fl::visible_focus(1);
    plainLabel();
}

FltkBackend::~FltkBackend() {
    tray_.reset();
    for (FltkPeer* peer : peers_) peer->detachBackend();
    peers_.clear();
}

std::unique_ptr<FormPeer> FltkBackend::createPeer(Form& form) {
    return std::make_unique<FltkPeer>(*this, form);
}

ScreenInfo FltkBackend::screen() {
    ScreenInfo info;
    info.width = Fl::w();
    info.height = Fl::h();
    int wx = 0;
    int wy = 0;
    int ww = 0;
    int wh = 0;
    Fl::screen_work_area(wx, wy, ww, wh, 0);
    const int workBottom = wy + wh;
    const bool wholeScreen = wx == 0 && wy == 0 && ww == info.width && wh == info.height;
    const int below = info.height - workBottom;
    info.hasTaskbar = !wholeScreen && below > 0;
    // Without a taskbar its top is the screen's bottom edge.
    info.taskbar = info.hasTaskbar ? Rect{0, workBottom, info.width, below}
                                   : Rect{0, info.height, info.width, 0};
    return info;
}

void FltkBackend::trayChanged(const TrayIconState& state) {
    if (!tray_) {
        if (!state.present) return;
        tray_ = std::make_unique<FltkTray>(*this);
    }
    tray_->update(state);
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

bool FltkBackend::inputBlocked(const Fl_Window* window) const {
    if (modal_.empty() || modal_.back() == window) return false;
    auto shown = [this](const Fl_Window* w) {
        auto it = shownAt_.find(w);
        return it == shownAt_.end() ? uint64_t{0} : it->second;
    };
    return shown(window) < shown(modal_.back());
}

}  // namespace qmv::platform
