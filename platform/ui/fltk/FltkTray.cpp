#include "platform/ui/fltk/FltkTray.h"

#include <algorithm>

#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkInclude.h"
#include "platform/ui/fltk/FltkX11.h"

namespace qmv::platform {

namespace {
constexpr int kIconSize = 22;
constexpr int kCornerGap = 2;
}  // namespace

// The icon: draws itself and hands the mouse to the program.
class FltkTrayIcon final : public Fl_Box {
  public:
    FltkTrayIcon(FltkBackend& backend, int w, int h) : Fl_Box(0, 0, w, h), backend_(backend) {
        box(FL_FLAT_BOX);
        color(fl_rgb_color(32, 34, 40));
    }
    bool lit = true;

    int handle(int event) override {
        switch (event) {
            case FL_ENTER:
            case FL_LEAVE:
            case FL_MOVE:
                Fl_Box::handle(event);
                return 1;  // keeps the tooltip working
            case FL_PUSH:
                if (Fl::event_button() == FL_LEFT_MOUSE && Fl::event_clicks() > 0) {
                    Fl::event_clicks(0);  // a third click starts a new pair
                    backend_.trayMouse(FltkBackend::kTrayLeftDoubleClick);
                }
                return 1;
            case FL_RELEASE:
                if (Fl::event_button() == FL_RIGHT_MOUSE)
                    backend_.trayMouse(FltkBackend::kTrayRightButtonUp);
                return 1;
            default:
                return Fl_Box::handle(event);
        }
    }

  protected:
    void draw() override {
        fl_rectf(x(), y(), w(), h(), color());
        if (!lit) return;  // the dark phase of blinking
        const double s = std::min(w(), h()) / 22.0;
        const int ox = x() + (w() - static_cast<int>(22 * s)) / 2;
        const int oy = y() + (h() - static_cast<int>(22 * s)) / 2;
        auto X = [&](double v) { return ox + static_cast<int>(v * s + 0.5); };
        auto Y = [&](double v) { return oy + static_cast<int>(v * s + 0.5); };
        // Monitor: light frame, dark blue screen, stand and foot.
        fl_rectf(X(1), Y(2), X(21) - X(1), Y(16) - Y(2), fl_rgb_color(205, 210, 220));
        fl_rectf(X(3), Y(4), X(19) - X(3), Y(14) - Y(4), fl_rgb_color(16, 48, 104));
        fl_rectf(X(9), Y(16), X(13) - X(9), Y(18) - Y(16), fl_rgb_color(160, 165, 175));
        fl_rectf(X(5), Y(18), X(17) - X(5), Y(20) - Y(18), fl_rgb_color(205, 210, 220));
        // The health pulse across the screen.
        fl_color(fl_rgb_color(0, 255, 64));
        fl_line_style(FL_SOLID, std::max(1, static_cast<int>(s * 1.4)));
        fl_begin_line();
        fl_vertex(X(3.5), Y(10));
        fl_vertex(X(7), Y(10));
        fl_vertex(X(9), Y(5.5));
        fl_vertex(X(11), Y(12.5));
        fl_vertex(X(13), Y(7.5));
        fl_vertex(X(14.5), Y(10));
        fl_vertex(X(18.5), Y(10));
        fl_end_line();
        fl_line_style(0);
        // A small red thermometer bulb in the corner.
        fl_color(fl_rgb_color(230, 40, 40));
        fl_pie(X(15.5), Y(4.5), X(18.5) - X(15.5), Y(7.5) - Y(4.5), 0, 360);
    }

  private:
    FltkBackend& backend_;
};

FltkTray::FltkTray(FltkBackend& backend) : backend_(backend) {}

FltkTray::~FltkTray() {
    removeWindow();
}

bool FltkTray::docked() const {
    return window_ != nullptr && window_->shown() && dockedTo_ != 0;
}

void FltkTray::update(const TrayIconState& state) {
    if (!state.present) {
        removeWindow();
        return;
    }
    lit_ = state.iconShown;
    tip_ = state.tip;
    const unsigned long owner = x11::traySelectionOwner(fl_display, fl_screen);
    if (window_ != nullptr && window_->shown()) {
        // Still in the right place? A tray that came or went takes a new window.
        const bool placed = owner != 0 ? dockedTo_ == owner : dockedTo_ == 0;
        if (!placed) removeWindow();
    }
    if (window_ == nullptr || !window_->shown()) {
        if (owner != 0) {
            showDocked(owner);
        } else {
            showFallback();
        }
    }
    if (icon_ != nullptr) {
        icon_->lit = lit_;
        if (icon_->tooltip() == nullptr || tip_ != icon_->tooltip())
            icon_->copy_tooltip(tip_.c_str());
        icon_->redraw();
    }
}

void FltkTray::makeWindow(int x, int y) {
    Fl_Group::current(nullptr);
    window_ = new Fl_Window(x, y, kIconSize, kIconSize);
    window_->border(0);
    icon_ = new FltkTrayIcon(backend_, kIconSize, kIconSize);
    window_->end();
    window_->resizable(icon_);  // a tray may give the icon another size
    window_->copy_label(tip_.c_str());
    // The icon is never closed by the window system, only by the program.
    window_->callback([](Fl_Widget*, void*) {});
    Fl_Group::current(nullptr);
    icon_->lit = lit_;
    icon_->copy_tooltip(tip_.c_str());
}

void FltkTray::showDocked(unsigned long tray) {
    makeWindow(0, 0);
    // Not a window for the window manager: the tray embeds it.
    window_->set_override();
    window_->show();
    const ::Window xid = fl_xid(window_);
    XUnmapWindow(fl_display, xid);  // the tray maps it once embedded
    // Trays size an embedded icon by its size hints (1 × 1 without them).
    XSizeHints hints{};
    hints.flags = PSize | PMinSize | PBaseSize;
    hints.width = hints.min_width = hints.base_width = kIconSize;
    hints.height = hints.min_height = hints.base_height = kIconSize;
    XSetWMNormalHints(fl_display, xid, &hints);
    x11::setXembedInfo(fl_display, xid, true);
    if (!x11::requestDock(fl_display, tray, xid)) {
        removeWindow();
        showFallback();
        return;
    }
    dockedTo_ = tray;
}

void FltkTray::showFallback() {
    const Rect place = standInPlace(FltkBackend::workArea(), clearOf_);
    makeWindow(place.left, place.top);
    window_->show();
    x11::setAbove(fl_display, fl_xid(window_), true, true);
    XFlush(fl_display);
    dockedTo_ = 0;
}

Rect FltkTray::standInPlace(const Rect& work, const std::vector<Rect>& windows) {
    Rect place{work.left + work.width - kIconSize - kCornerGap,
               work.top + work.height - kIconSize - kCornerGap, kIconSize, kIconSize};
    auto overlaps = [&place](const Rect& r) {
        return r.width > 0 && r.height > 0 && place.left < r.left + r.width &&
               r.left < place.left + place.width && place.top < r.top + r.height &&
               r.top < place.top + place.height;
    };
    // Each window moved past is above the last; a stack of them ends in time.
    for (size_t tries = 0; tries <= windows.size(); ++tries) {
        const auto cover = std::find_if(windows.begin(), windows.end(), overlaps);
        if (cover == windows.end()) break;
        place.top = std::max(work.top, cover->top - kIconSize - kCornerGap);
    }
    return place;
}

void FltkTray::keepClearOf(const std::vector<Rect>& windows) {
    clearOf_ = windows;
    if (window_ == nullptr || !window_->shown() || dockedTo_ != 0) return;
    const Rect place = standInPlace(FltkBackend::workArea(), clearOf_);
    if (window_->x() != place.left || window_->y() != place.top)
        window_->position(place.left, place.top);
}

void FltkTray::removeWindow() {
    if (window_ == nullptr) return;
    window_->hide();
    // Deferred: this may run inside the icon's own mouse handler.
    Fl::delete_widget(window_);
    window_ = nullptr;
    icon_ = nullptr;
    dockedTo_ = 0;
}

}  // namespace qmv::platform
