// The form's window and its menu bar, and what every widget of ours shares:
// plain labels, the callback to its binding, input held back by a modal window.
#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

namespace fltkui {

namespace {

void widgetCallback(Fl_Widget* widget, void* data) {
    // The data must be a FltkBinding pointer, as prepare stores it. Without a peer there is no
    // model to tell, and the callback is dropped.
    auto* binding = static_cast<FltkBinding*>(data);
    if (binding != nullptr && binding->peer != nullptr) binding->callback(widget);
}

bool isUserInput(int event) {
    // Only these events are held back by a modal window. Others, such as focus, show and hide,
    // still pass, so windows keep their state right while blocked.
    switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_KEYBOARD:
        case FL_KEYUP:
        case FL_SHORTCUT:
        case FL_MOUSEWHEEL:
        case FL_PASTE:
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_RELEASE:
            return true;
        default:
            return false;
    }
}

}  // namespace

void prepare(Fl_Widget& widget, FltkBinding& binding) {
    widget.labeltype(plainLabel());
    // The parameter type makes this a FltkBinding pointer before it turns into void*, which
    // matches the cast in widgetCallback.
    widget.callback(widgetCallback, &binding);
}

bool blocked(const FltkLink& link, int event) {
    // A link with no peer is never blocked.
    return isUserInput(event) && link.peer != nullptr && link.peer->inputBlocked();
}

bool tabKey(const FltkLink& link, int event) {
    // True means the key is used up and the caller must stop. Tab with Ctrl, Alt or Meta gives
    // false and takes the normal path; Shift+Tab calls tabPressed(true).
    if (event != FL_KEYBOARD || Fl::event_key() != FL_Tab || link.peer == nullptr) return false;
    if ((Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0) return false;
    link.peer->tabPressed((Fl::event_state() & FL_SHIFT) != 0);
    return true;
}

}  // namespace fltkui

using namespace fltkui;

FltkFormWindow::FltkFormWindow(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
    // An FLTK window starts out as the current group, so without end() widgets created later would
    // become its children by accident.
    end();
    // With no resizable child, FLTK does not scale the contents when the window's size changes.
    resizable(nullptr);
    labeltype(plainLabel());
    user_data(static_cast<FltkLink*>(this));
    callback(
        [](Fl_Widget*, void* data) {
            auto* link = static_cast<FltkLink*>(data);
            if (link->peer != nullptr) link->peer->closeRequested();
        },
        static_cast<FltkLink*>(this));
}

int FltkFormWindow::handle(int event) {
    // A modal window opened later owns the input, as on the original system.
    if (blocked(*this, event)) return event == FL_KEYUP || event == FL_SHORTCUT ? 0 : 1;
    // The peer learns of the hiding before FLTK handles the event.
    if (event == FL_HIDE && peer != nullptr) peer->unmapped();
    if (tabKey(*this, event)) return 1;
    const int result = Fl_Double_Window::handle(event);
    // Handling the event can move the focus, so the peer looks only afterwards. It is tested again
    // because callbacks run in between may have detached it.
    if (peer != nullptr) peer->focusSeen();
    return result;
}

FltkMenuBar::FltkMenuBar(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {
    box(FL_FLAT_BOX);
    down_box(FL_FLAT_BOX);
    textsize(12);
    user_data(static_cast<FltkLink*>(this));
}

void FltkMenuBar::refresh() {
    if (peer == nullptr) return;
    const MainMenu* menu = peer->form().menu;
    // Caption and both flags go into one string to compare: a visible but disabled "File" adds
    // "File\1\2".
    std::string signature;
    if (menu != nullptr) {
        for (const MenuItem* item : menu->items) {
            signature += item->caption;
            signature += item->visible ? '\1' : '\2';
            signature += item->enabled ? '\1' : '\2';
        }
    }
    // An equal signature spares the rebuild; an empty bar is always filled again.
    if (signature == signature_ && size() > 0) return;
    signature_ = signature;
    clear();
    if (menu == nullptr) return;
    for (MenuItem* item : menu->items) {
        if (!item->visible) continue;
        // Hidden items are left out, so positions in the bar need not match those in the model.
        // Each entry therefore carries its MenuItem pointer, and the callback needs no index.
        add(
            menuLabel(item->caption).c_str(), 0,
            [](Fl_Widget* w, void* data) {
                auto* bar = static_cast<FltkMenuBar*>(w);
                if (bar->peer != nullptr) bar->peer->menuItemChosen(static_cast<MenuItem*>(data));
            },
            item, item->enabled ? 0 : FL_MENU_INACTIVE);
    }
}

void FltkMenuBar::draw() {
    // The bar catches up with the model whenever it is drawn, so a redraw is enough to show a
    // changed menu.
    refresh();
    Fl_Menu_Bar::draw();
}

int FltkMenuBar::handle(int event) {
    if (blocked(*this, event)) return 1;
    if (event == FL_PUSH || event == FL_SHORTCUT || event == FL_KEYBOARD) {
        // Refreshing before the event is handled makes the click or key meet the current items. An
        // open menu runs FLTK's own loop inside handle(), so the pump must be alive around that
        // call.
        refresh();
        if (peer != nullptr && peer->backend() != nullptr) {
            LoopPump pump(peer->backend()->fltkEvents());
            return Fl_Menu_Bar::handle(event);
        }
    }
    return Fl_Menu_Bar::handle(event);
}

}  // namespace qmv::platform
