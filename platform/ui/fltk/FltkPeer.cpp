// A form's window: mirrors the model's controls in FLTK widgets and turns
// user input into calls on the model.
#include <algorithm>

#include "platform/app/Application.h"
#include "platform/ui/fltk/FltkWidgets.h"
#include "platform/ui/fltk/FltkX11.h"

namespace qmv::platform {

using namespace fltkui;

namespace {
// Keeps one FLTK window in step with a form's tree of controls. reconcile() compares the tree with
// the entries, drops and makes widgets, places them and applies their properties; changed()
// applies a single property unless the structure differs from the recorded one. The other way
// round, widget events reach the model through userInput(), which runs the action and then writes
// the model's state back into the widget. Handlers may destroy controls or the form itself, so
// pointers are checked against the live tree first, and rebuilding asked for by a widget's event
// waits for a zero timeout.
constexpr int kMenuBarHeight = 20;
}  // namespace

// The size is provisional: appliedBounds_ starts at -1, so the reconcile() at the end applies the
// real geometry, including the height of a menu bar.
FltkPeer::FltkPeer(FltkBackend& backend, Form& form) : backend_(&backend), form_(form) {
    Fl_Group::current(nullptr);
    const Rect& b = form_.bounds();
    window_ = new FltkFormWindow(b.left, b.top, std::max(1, b.width), std::max(1, b.height));
    window_->peer = this;
    window_->control = &form_;
    // An FLTK group makes itself current when constructed; without this reset, widgets made later
    // would be added to the window on their own instead of by place().
    Fl_Group::current(nullptr);
    backend_->registerPeer(this);
    reconcile();
}

// Both timeouts carry this pointer, so they are cancelled first. Fl::delete_widget() only queues a
// widget, which means bindings can outlive the peer for a while; with their links cleared,
// FltkLink::live() gives null instead of reaching a destroyed peer.
FltkPeer::~FltkPeer() {
    Fl::remove_timeout(&FltkPeer::onReconcile, this);
    Fl::remove_timeout(&FltkPeer::onUnmapped, this);
    for (auto& [control, e] : entries_) {
        e.binding->peer = nullptr;
        e.binding->control = nullptr;
        // Pages whose tab is hidden have no parent; the window takes the rest.
        if (e.widget->parent() == nullptr) Fl::delete_widget(e.widget);
    }
    entries_.clear();
    if (menuBar_ != nullptr) menuBar_->peer = nullptr;
    window_->peer = nullptr;
    window_->control = nullptr;
    if (backend_ != nullptr) {
        backend_->windowHidden(window_);
        backend_->unregisterPeer(this);
    }
    window_->hide();
    // Deferred: the form may be destroyed from inside one of its own callbacks.
    Fl::delete_widget(window_);
}

// From here on the peer works without a backend: the other methods test backend_ for null, and the
// destructor then skips unregistering.
void FltkPeer::detachBackend() {
    backend_ = nullptr;
}

// ---- the model's structure ---------------------------------------------------

void FltkPeer::collect(const Control& parent, std::vector<Control*>& out) const {
    // Parents come before their children, siblings in model order: a panel holding two buttons,
    // followed by an edit, gives panel, button, button, edit. reconcile() depends on this, as a
    // container's widget must exist before its children are placed.
    for (Control* child : parent.children()) {
        if (dynamic_cast<Form*>(child) != nullptr) continue;  // a form is a window of its own
        out.push_back(child);
        collect(*child, out);
    }
}

// Only the address is compared and the pointer is never followed, so a control that has already
// been destroyed may be asked about. The walk reads the model's tree, not entries_, which can lag
// behind it.
bool FltkPeer::isLive(const Control* control) const {
    if (control == nullptr) return false;
    if (control == &form_) return true;
    std::vector<const Control*> stack{&form_};
    while (!stack.empty()) {
        const Control* c = stack.back();
        stack.pop_back();
        for (const Control* child : c->children()) {
            if (child == control) return true;
            stack.push_back(child);
        }
    }
    return false;
}

// Order counts as well as membership: with a, b recorded, a form that now holds b, a has changed.
// The recorded pointers are compared but not followed, since their controls may be gone.
bool FltkPeer::structureChanged() const {
    std::vector<Control*> order;
    collect(form_, order);
    if (order.size() != structure_.size()) return true;
    for (size_t i = 0; i < order.size(); ++i) {
        if (structure_[i].first != order[i] || structure_[i].second != order[i]->parent())
            return true;
    }
    return false;
}

FltkPeer::Entry* FltkPeer::entry(const Control* control) {
    auto it = entries_.find(control);
    return it == entries_.end() ? nullptr : &it->second;
}

void FltkPeer::reconcile() {
    // changed() tests the same flag, so notifications raised while widgets are being built or
    // filled neither nest a second pass nor touch entries_ during the loops.
    if (reconciling_) return;
    reconciling_ = true;
    std::vector<Control*> order;
    collect(form_, order);
    const std::unordered_set<const Control*> live(order.begin(), order.end());

    // Widgets of controls that are gone, moved or need another kind go first.
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // The order of the tests matters: e.control may point to a destroyed control, and is
        // followed only after the live set has confirmed it.
        const bool keep = live.count(it->first) != 0 && e.parent == e.control->parent() &&
                          e.binding->shows(*e.control);
        if (keep) {
            ++it;
        } else {
            // The entry is discarded before the erase, because e refers into the map node that
            // erase() frees.
            discard(e);
            it = entries_.erase(it);
        }
    }
    structure_.clear();
    for (Control* c : order) {
        structure_.emplace_back(c, c->parent());
        if (entries_.count(c) == 0) create(*c);
        // Kept widgets are placed too: their old container may just have been discarded, which
        // left them without a parent.
        if (Entry* e = entry(c)) place(*e);
    }
    // The menu bar is settled before any geometry, because menuHeight_ enters both the window's
    // height and the origin of every control.
    updateMenuBar();
    applyFormAll();
    // Properties are applied in a pass of their own, once all widgets exist and have been placed.
    // afterReconcile() needs a third pass, so that a binding then finds the other widgets with
    // their final bounds and state.
    for (Control* c : order) {
        if (Entry* e = entry(c)) applyAll(*e);
    }
    for (Control* c : order) {
        if (Entry* e = entry(c)) e->binding->afterReconcile();
    }
    reconciling_ = false;
    redraw();
}

void FltkPeer::scheduleReconcile() {
    // Several requests before the next loop turn share one timeout.
    if (reconcileQueued_) return;
    reconcileQueued_ = true;
    Fl::add_timeout(0.0, &FltkPeer::onReconcile, this);
}

void FltkPeer::onReconcile(void* self) {
    auto* peer = static_cast<FltkPeer*>(self);
    // Cleared before the work, so that a request made during reconcile() queues a new turn instead
    // of being lost.
    peer->reconcileQueued_ = false;
    peer->reconcile();
}

void FltkPeer::create(Control& control) {
    FltkBinding* binding = makeBinding(control);
    binding->peer = this;
    binding->control = &control;
    Entry e;
    e.control = &control;
    // The parent is remembered as it is now; a later difference from control.parent() is how a
    // move to another container is noticed.
    e.parent = control.parent();
    e.binding = binding;
    e.widget = &binding->widget();
    entries_[&control] = e;
    ours_.insert(e.widget);
}

// Works from the widget and the binding alone and does not follow e.control, which may already be
// destroyed. The caller erases the entry itself.
void FltkPeer::discard(Entry& e) {
    Fl_Widget* widget = e.widget;
    e.binding->peer = nullptr;
    e.binding->control = nullptr;
    // Our widgets inside it live on (they are placed again or discarded on
    // their own); FLTK's own parts go with it.
    if (Fl_Group* group = widget->as_group()) {
        // Counting down keeps the indexes still to be visited valid, as a removal shifts the
        // children behind it.
        for (int i = group->children(); i-- > 0;) {
            Fl_Widget* child = group->child(i);
            if (ours_.count(child) != 0) group->remove(child);
        }
    }
    if (widget->parent() != nullptr) widget->parent()->remove(widget);
    // The address must leave the set before the widget is freed, or an unrelated widget allocated
    // there later would pass for one of ours.
    ours_.erase(widget);
    Fl::delete_widget(widget);
}

// Climbs until an ancestor offers a group: a child of a control without a childContainer() lands
// in the next container up, at the latest in the window. Its position does not suffer, as
// applyBounds() works in window coordinates. Null means an ancestor has no entry here, and place()
// then leaves the widget without a parent.
Fl_Group* FltkPeer::containerFor(const Control& control) {
    for (const Control* p = control.parent(); p != nullptr; p = p->parent()) {
        if (p == &form_) return window_;
        Entry* pe = entry(p);
        if (pe == nullptr) return nullptr;
        if (Fl_Group* group = pe->binding->childContainer()) return group;
    }
    return nullptr;
}

void FltkPeer::place(Entry& e) {
    if (Entry* pe = entry(e.control->parent());
        pe != nullptr && pe->binding->placesChild(*e.control)) {
        return;
    }
    Fl_Group* target = containerFor(*e.control);
    // A widget already in the right group is left alone; adding it again would move it to the end
    // of the group's children.
    if (e.widget->parent() == target) return;
    if (target != nullptr) {
        // Fl_Group::add() takes the widget out of its former group by itself, so no separate
        // removal is needed.
        target->add(e.widget);
    } else if (e.widget->parent() != nullptr) {
        e.widget->parent()->remove(e.widget);
    }
}

void FltkPeer::updateMenuBar() {
    bool wanted = false;
    if (form_.menu != nullptr) {
        // One visible item is enough to want the bar; a menu with none visible is treated like no
        // menu.
        for (const MenuItem* item : form_.menu->items) wanted = wanted || item->visible;
    }
    if (wanted && menuBar_ == nullptr) {
        Fl_Group::current(nullptr);
        menuBar_ = new FltkMenuBar(0, 0, std::max(1, form_.clientWidth()), kMenuBarHeight);
        Fl_Group::current(nullptr);
        menuBar_->peer = this;
        menuBar_->control = &form_;
        window_->insert(*menuBar_, 0);
        menuHeight_ = kMenuBarHeight;
        // A rectangle the form does not have makes applyFormGeometry() see a difference. The
        // form's own bounds have not changed, yet the window must grow or shrink by the bar's
        // height.
        appliedBounds_ = Rect{-1, -1, -1, -1};
    } else if (!wanted && menuBar_ != nullptr) {
        // The bar is deleted later, not here, so its link to the peer is cut first.
        menuBar_->peer = nullptr;
        window_->remove(menuBar_);
        Fl::delete_widget(menuBar_);
        menuBar_ = nullptr;
        menuHeight_ = 0;
        appliedBounds_ = Rect{-1, -1, -1, -1};
    }
    if (menuBar_ != nullptr) {
        menuBar_->color(toFl(form_.color()));
        menuBar_->refresh();
    }
}

// ---- geometry and colours ----------------------------------------------------

FltkPeer::Point FltkPeer::clientOrigin(const Control& control) const {
    // Only the form's client area starts below the menu bar; for other controls it starts at the
    // top left corner of their rectangle.
    if (&control == &form_) return Point{0, menuHeight_};
    const Rect r = absoluteRect(control);
    return Point{r.left, r.top};
}

// Adds up the offsets from the form inwards. With a 20 pixel menu bar, a panel at (10, 30) and a
// button at (5, 6) inside it, and bindings that keep the model's bounds, the panel comes to (10,
// 50) and the button to (15, 56).
Rect FltkPeer::absoluteRect(const Control& control) const {
    const Control* parent = control.parent();
    if (parent == nullptr) return control.bounds();
    auto it = entries_.find(&control);
    const Rect b = it != entries_.end() ? it->second.binding->layoutBounds() : control.bounds();
    const Point origin = clientOrigin(*parent);
    return Rect{origin.x + b.left, origin.y + b.top, b.width, b.height};
}

Color FltkPeer::background(const Control& control) const {
    const Color own = control.color();
    auto it = entries_.find(&control);
    // A colour set in the model wins over the backdrop. The form has no entry, so the climb
    // through Backdrop::Parent ends there at the latest with the form's own colour.
    if (own != colors::BtnFace || it == entries_.end()) return own;
    switch (it->second.binding->backdrop()) {
        case Backdrop::Parent:
            // A default-coloured label with this backdrop on a yellow panel becomes yellow, which
            // is why a panel's colour change must also reach its children through
            // applyColorTree().
            return control.parent() != nullptr ? background(*control.parent()) : own;
        case Backdrop::Window:
            return colors::Window;
        case Backdrop::Own:
            break;
    }
    return own;
}

// ---- applying the model -------------------------------------------------------

FltkBinding* FltkPeer::bindingOf(const Control* control) {
    Entry* e = entry(control);
    return e != nullptr ? e->binding : nullptr;
}

void FltkPeer::applyAll(Entry& e) {
    e.binding->applyCaption();
    applyFont(*e.binding);
    applyColor(e);
    applyEnabled(e);
    e.binding->applyVisible();
    applyBounds(*e.binding);
    e.binding->applyState();
    const std::string& hint = e.control->hint();
    if (hint.empty()) {
        e.widget->tooltip(nullptr);
    } else if (e.widget->tooltip() == nullptr || hint != e.widget->tooltip()) {
        e.widget->copy_tooltip(hint.c_str());
    }
}

void FltkPeer::applyFont(FltkBinding& binding) {
    const Font& font = binding.shownFont();
    binding.applyFont(fontFace(font), fontPixels(font), toFl(font.color));
}

void FltkPeer::applyColor(Entry& e) {
    e.binding->applyColor(toFl(background(*e.control)));
}

// Repaints the descendants only; the caller handles the control itself. Controls without an entry
// are passed over, but their children are still visited.
void FltkPeer::applyColorTree(const Control& control) {
    for (Control* child : control.children()) {
        if (Entry* ce = entry(child)) applyColor(*ce);
        applyColorTree(*child);
    }
}

void FltkPeer::applyEnabled(Entry& e) {
    if (e.control->enabled()) {
        e.widget->activate();
    } else {
        e.widget->deactivate();
    }
}

void FltkPeer::applyBounds(FltkBinding& binding) {
    const Rect r = binding.fitBounds(absoluteRect(*binding.control));
    Fl_Widget& w = binding.widget();
    // Resizing an FLTK group also moves or scales what is inside it, so an unchanged rectangle is
    // not set again. afterBounds() runs either way.
    if (w.x() != r.left || w.y() != r.top || w.w() != r.width || w.h() != r.height) {
        w.resize(r.left, r.top, r.width, r.height);
    }
    binding.afterBounds();
}

void FltkPeer::applyBoundsTree(const Control& control) {
    // The parent goes first: resizing its group can shift the widgets inside, and their own
    // absolute rectangles, set afterwards, put them right.
    if (Entry* e = entry(&control)) applyBounds(*e->binding);
    for (Control* child : control.children()) {
        if (dynamic_cast<Form*>(child) == nullptr) applyBoundsTree(*child);
    }
}

void FltkPeer::applyFormGeometry() {
    const Rect& b = form_.bounds();
    const int w = std::max(1, b.width);
    // The model's height is the client area, the window's includes the bar: a 400 by 300 form with
    // a 20 pixel menu bar gets a 400 by 320 window.
    const int h = std::max(1, b.height + menuHeight_);
    // Only what the model changed moves the window: where the user dragged
    // it stays, as on the original system.
    if (!(b == appliedBounds_)) {
        if (b.left != appliedBounds_.left || b.top != appliedBounds_.top) {
            window_->resize(b.left, b.top, w, h);
        } else {
            // size() keeps the window's present position, so a change of size alone does not undo
            // a move by the user.
            window_->size(w, h);
        }
        appliedBounds_ = b;
        if (backend_ != nullptr && window_->visible()) backend_->windowsMoved();
    }
    // Equal minimum and maximum keep the user from resizing the window. The range has to follow
    // each new size, or it would still hold the old one.
    window_->size_range(w, h, w, h);
    if (menuBar_ != nullptr) menuBar_->resize(0, 0, w, kMenuBarHeight);
}

void FltkPeer::applyFormAll() {
    // A window without a caption (the borderless alarm popup) still needs a
    // name in the window manager's lists: the program's title.
    const std::string& caption = form_.caption().empty() && Application::exists()
                                     ? Application::current().title
                                     : form_.caption();
    window_->copy_label(caption.c_str());
    window_->color(toFl(form_.color()));
    window_->border(form_.borderStyle == BorderStyle::None ? 0 : 1);
    applyFormGeometry();
    if (form_.enabled()) {
        window_->activate();
    } else {
        window_->deactivate();
    }
}

void FltkPeer::applyWindowState(bool fresh) {
    // These settings are made on the X window, which exists only while the window is shown; show()
    // therefore applies them again each time.
    if (!window_->shown()) return;
    const ::Window xid = fl_xid(window_);
    x11::setOpacity(fl_display, xid, form_.effectiveAlpha());
    x11::setAbove(fl_display, xid, form_.topMost() || ownerAbove_, fresh);
    if (form_.borderStyle != BorderStyle::None) {
        x11::setFrameButtons(fl_display, xid, form_.borderIcons.systemMenu, form_.minimizeButton());
    }
    // Sends the requests now instead of leaving them in Xlib's buffer until something else flushes
    // it.
    XFlush(fl_display);
}

void FltkPeer::redraw() {
    window_->redraw();
}

// ---- FormPeer --------------------------------------------------------------------

void FltkPeer::show() {
    // The model may have changed without a notification while the form was hidden, so the widgets
    // are brought up to date before the window appears.
    reconcile();
    // Has to be read before showOwned(), after which the window counts as shown.
    const bool fresh = !window_->shown();
    Fl_Window* owner = nullptr;
    if (backend_ != nullptr) {
        // A modal form belongs to the form that owns it, or to the window
        // that was in front when it opened.
        if (form_.modal() && fresh)
            owner = backend_->ownerOf(window_, dynamic_cast<const Form*>(form_.owner()));
        backend_->windowShown(window_, form_.modal());
    }
    ownerAbove_ = owner != nullptr && backend_->staysOnTop(owner);
    FltkBackend::showOwned(*window_, owner, ownerAbove_);
    // Comes after showOwned(), as it returns at once for a window that is not shown.
    applyWindowState(fresh);
    if (backend_ != nullptr) backend_->windowsMoved();
    // A form shows with the focus where the program put it, else on its
    // first control in Tab order.
    Control* focused = form_.focusedControl();
    if (focused == nullptr || !isLive(focused)) focused = form_.nextTabStop(nullptr);
    if (focused != nullptr) focus(focused);
}

void FltkPeer::focus(Control* control) {
    if (!window_->shown() || !isLive(control)) return;
    Entry* e = entry(control);
    // The _r tests cover the widget's parents as well: an enabled edit inside a hidden or disabled
    // panel does not take the focus. The form itself has no entry and ends here too.
    if (e == nullptr || !e->widget->visible_r() || !e->widget->active_r()) return;
    e->widget->take_focus();
    // Recorded so that focusSeen() does not report this move back to the model as if the user had
    // made it.
    seenFocus_ = Fl::focus();
    // Taking the focus may move an edit's cursor (FLTK looks at the last
    // key): the widget shows the model's selection again.
    e->binding->applyCaption();
    e->binding->applyState();
    redraw();
}

Control* FltkPeer::controlOf(const Fl_Widget* widget) const {
    // FLTK may name an inner part of a composite widget, so the search climbs to the first widget
    // the peer made for a control. The window itself, null and parts such as the menu bar give
    // null.
    for (const Fl_Widget* w = widget; w != nullptr && w != window_; w = w->parent()) {
        if (!isOurs(w)) continue;
        for (const auto& [control, e] : entries_) {
            if (e.widget == w) return e.control;
        }
    }
    return nullptr;
}

void FltkPeer::focusSeen() {
    const Fl_Widget* now = Fl::focus();
    if (now == seenFocus_) return;
    seenFocus_ = now;
    // Losing the focus, or losing it to another window, is not reported, so the model keeps its
    // last focused control.
    if (now == nullptr || now->window() != window_) return;
    if (Control* control = controlOf(now)) form_.focusMoved(control);
}

void FltkPeer::tabPressed(bool backwards) {
    // With the focus on no control of this form, from is null and the form chooses where the Tab
    // order starts, as in show().
    Control* from = controlOf(Fl::focus());
    Control* next = form_.nextTabStop(from, !backwards);
    if (next == nullptr) return;
    runHandler([next] { next->setFocus(); });
}

void FltkPeer::hide() {
    if (backend_ != nullptr) backend_->windowHidden(window_);
    // Hiding unmaps the window as well; the flag lets unmapped() tell this from the window manager
    // minimising it.
    hiding_ = true;
    window_->hide();
    hiding_ = false;
    if (backend_ != nullptr) backend_->windowsMoved();
}

void FltkPeer::unmapped() {
    // The window manager unmaps a window it minimises (and one on another
    // desktop): ask it which, once it is done.
    if (hiding_ || !window_->shown()) return;
    Fl::add_timeout(0.0, &FltkPeer::onUnmapped, this);
}

void FltkPeer::onUnmapped(void* self) {
    auto* peer = static_cast<FltkPeer*>(self);
    // By this turn the window may have been hidden or mapped again. A window on another desktop is
    // unmapped but not iconic, and is not reported as minimised.
    if (!peer->window_->shown() || !x11::iconic(fl_display, fl_xid(peer->window_))) return;
    if (peer->backend_ != nullptr) peer->backend_->windowMinimized(peer->form_);
}

void FltkPeer::bringToFront() {
    if (!window_->shown()) return;
    // Mapping it again restores a minimised window (ICCCM); the window
    // manager is asked to activate it as well.
    window_->show();
    x11::activate(fl_display, fl_xid(window_));
    XFlush(fl_display);
}

void FltkPeer::changed(Control& control, Property property) {
    // Nothing is dropped for good by the early return: reconcile() applies the properties of all
    // entries before it ends.
    if (reconciling_) return;
    if (&control == &form_) {
        switch (property) {
            case Property::Caption:
            case Property::Color:
                applyFormAll();
                // Children with the default colour may show the form's background, so they are
                // recoloured along with it.
                for (auto& [c, e] : entries_) applyColor(e);
                break;
            case Property::Bounds:
                applyFormGeometry();
                break;
            case Property::Enabled:
                applyFormAll();
                break;
            case Property::Window:
                applyWindowState(false);
                break;
            case Property::Font:
            case Property::Visible:  // show() and hide() do it
            case Property::State:
                break;
        }
        redraw();
        return;
    }
    // The model does not report new, moved or destroyed controls: compare.
    Entry* e = entry(&control);
    // Any notification is used to catch up with the structure, whichever property it names. When a
    // rebuild is due it also applies that property, so the switch below can be skipped.
    if (structureChanged() ||
        (e != nullptr && (e->parent != control.parent() || !e->binding->shows(control)))) {
        reconcile();
        return;
    }
    if (e == nullptr) return;  // not shown by this form (no parent in it)
    switch (property) {
        case Property::Caption:
            e->binding->applyCaption();
            break;
        case Property::Font:
            applyFont(*e->binding);
            break;
        case Property::Color:
            applyColor(*e);
            applyColorTree(control);
            break;
        case Property::Visible:
            e->binding->applyVisible();
            break;
        case Property::Enabled:
            applyEnabled(*e);
            break;
        case Property::Bounds:
            // Widgets use window coordinates, so moving a container changes the rectangles of
            // everything inside it, though their own bounds stay the same.
            applyBoundsTree(control);
            break;
        case Property::State:
            e->binding->applyState();
            break;
        case Property::Window:
            break;
    }
    redraw();
}

Fl_Widget* FltkPeer::widgetOf(const Control& control) const {
    if (&control == &form_) return window_;
    auto it = entries_.find(&control);
    return it == entries_.end() ? nullptr : it->second.widget;
}

bool FltkPeer::inputBlocked() const {
    return backend_ != nullptr && backend_->inputBlocked(window_);
}

// ---- user input -------------------------------------------------------------------

void FltkPeer::userInput(Control* control, const std::function<void(Control&)>& action) {
    // Covers a link already cleared to null as well as a control destroyed since. The rebuild is
    // only queued, because the widget reporting the input may still be inside its own event
    // handling.
    if (!isLive(control)) {
        scheduleReconcile();
        return;
    }
    // The peer holds the only lasting reference to alive_, so the token expires with the peer.
    // After the handler it must be tested before any member is used.
    const std::weak_ptr<int> token = alive_;
    // With a modal window in front the action is skipped but the steps below still run, so
    // whatever was typed is replaced by the model's text.
    if (!inputBlocked()) runHandler([&] { action(*control); });
    if (token.expired()) return;  // the form went away in the handler
    if (!isLive(control)) {
        scheduleReconcile();
        return;
    }
    // The widget shows what the model holds now (a filter may have refused).
    if (Entry* e = entry(control); e != nullptr && e->binding->shows(*control)) {
        e->binding->applyCaption();
        e->binding->applyState();
        redraw();
    }
}

void FltkPeer::editedInWidget(FltkLink& link, const std::string& value) {
    userInput(link.control, [value](Control& c) { c.setText(value); });
}

void FltkPeer::labelClicked(FltkLink& link, bool doubleClick) {
    userInput(link.control, [doubleClick](Control& c) {
        if (doubleClick) {
            c.dblClick();
        } else {
            c.click();
        }
    });
}

void FltkPeer::closeRequested() {
    // Escape reaches a window's callback in FLTK; the original forms do not
    // close on it. Never let FLTK hide the window: the model decides.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    if (inputBlocked()) return;
    // The handler captures the form and not the peer, because closing may destroy the peer while
    // the handler runs.
    Form& form = form_;
    runHandler([&form] { form.close(); });
}

void FltkPeer::menuItemChosen(MenuItem* item) {
    if (form_.menu == nullptr || inputBlocked()) return;
    const auto& items = form_.menu->items;
    // The item is looked up by address before it is used, as the menu may have changed since the
    // bar was filled.
    if (std::find(items.begin(), items.end(), item) == items.end()) return;
    runHandler([item] { item->click(); });
}

}  // namespace qmv::platform
