// A form's window: mirrors the model's controls in FLTK widgets and turns
// user input into calls on the model.
#include <algorithm>

#include "platform/ui/fltk/FltkInternal.h"
#include "platform/ui/fltk/FltkX11.h"

namespace qmv::platform {

using namespace fltkui;

namespace {

constexpr int kMenuBarHeight = 20;
// Where a tab sheet sits in its page control when the model gives it no
// bounds of its own: the original's metrics for an 8 pt tab font.
constexpr int kSheetInset = 4;
constexpr int kSheetTop = 24;

template <class T>
T* as(Control* control) {
    return dynamic_cast<T*>(control);
}

}  // namespace

FltkPeer::FltkPeer(FltkBackend& backend, Form& form) : backend_(&backend), form_(form) {
    Fl_Group::current(nullptr);
    const Rect& b = form_.bounds();
    window_ = new FltkFormWindow(b.left, b.top, std::max(1, b.width), std::max(1, b.height));
    window_->peer = this;
    window_->control = &form_;
    Fl_Group::current(nullptr);
    backend_->registerPeer(this);
    reconcile();
}

FltkPeer::~FltkPeer() {
    Fl::remove_timeout(&FltkPeer::onReconcile, this);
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

void FltkPeer::detachBackend() {
    backend_ = nullptr;
}

// ---- the model's structure ---------------------------------------------------

FltkPeer::Kind FltkPeer::kindOf(const Control& control) {
    const Control* c = &control;
    if (dynamic_cast<const Form*>(c) != nullptr) return Kind::None;
    if (dynamic_cast<const TabSheet*>(c) != nullptr) return Kind::TabSheet;
    if (dynamic_cast<const PageControl*>(c) != nullptr) return Kind::PageControl;
    if (dynamic_cast<const GroupBox*>(c) != nullptr) return Kind::GroupBox;
    if (dynamic_cast<const Label*>(c) != nullptr) return Kind::Label;
    if (dynamic_cast<const CheckBox*>(c) != nullptr) return Kind::CheckBox;
    if (dynamic_cast<const Button*>(c) != nullptr) return Kind::Button;
    if (const auto* edit = dynamic_cast<const Edit*>(c)) {
        if (edit->passwordChar != 0) return Kind::SecretEdit;
        return edit->digitsOnly ? Kind::DigitEdit : Kind::Edit;
    }
    if (dynamic_cast<const ComboBox*>(c) != nullptr) return Kind::ComboBox;
    if (dynamic_cast<const StringGrid*>(c) != nullptr) return Kind::Grid;
    if (dynamic_cast<const TrackBar*>(c) != nullptr) return Kind::TrackBar;
    if (dynamic_cast<const Image*>(c) != nullptr) return Kind::Image;
    if (dynamic_cast<const Shape*>(c) != nullptr) return Kind::Shape;
    return Kind::Panel;
}

void FltkPeer::collect(const Control& parent, std::vector<Control*>& out) const {
    for (Control* child : parent.children()) {
        if (dynamic_cast<Form*>(child) != nullptr) continue;  // a form is a window of its own
        out.push_back(child);
        collect(*child, out);
    }
}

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
    if (reconciling_) return;
    reconciling_ = true;
    std::vector<Control*> order;
    collect(form_, order);
    const std::unordered_set<const Control*> live(order.begin(), order.end());

    // Widgets of controls that are gone, moved or changed kind go first.
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        const bool keep = live.count(it->first) != 0 && e.parent == e.control->parent() &&
                          e.kind == kindOf(*e.control);
        if (keep) {
            ++it;
        } else {
            discard(e);
            it = entries_.erase(it);
        }
    }
    structure_.clear();
    for (Control* c : order) {
        structure_.emplace_back(c, c->parent());
        if (entries_.count(c) == 0) {
            const Kind kind = kindOf(*c);
            if (kind != Kind::None) create(*c, kind);
        }
        if (Entry* e = entry(c)) place(*e);
    }
    updateMenuBar();
    applyFormAll();
    for (Control* c : order) {
        if (Entry* e = entry(c)) applyAll(*e);
    }
    for (Control* c : order) {
        if (Entry* e = entry(c); e != nullptr && e->kind == Kind::PageControl) applyPages(*e);
    }
    reconciling_ = false;
    redraw();
}

void FltkPeer::scheduleReconcile() {
    if (reconcileQueued_) return;
    reconcileQueued_ = true;
    Fl::add_timeout(0.0, &FltkPeer::onReconcile, this);
}

void FltkPeer::onReconcile(void* self) {
    auto* peer = static_cast<FltkPeer*>(self);
    peer->reconcileQueued_ = false;
    peer->reconcile();
}

void FltkPeer::create(Control& control, Kind kind) {
    Fl_Group::current(nullptr);
    Fl_Widget* widget = nullptr;
    FltkBinding* binding = nullptr;
    auto make = [&](auto* w) {
        widget = w;
        binding = w;
    };
    switch (kind) {
        case Kind::Panel:
            make(new FltkPanel());
            break;
        case Kind::GroupBox:
            make(new FltkGroupBox());
            break;
        case Kind::PageControl:
            make(new FltkTabs());
            break;
        case Kind::TabSheet:
            make(new FltkTabSheet());
            break;
        case Kind::Label:
            make(new FltkLabel());
            break;
        case Kind::CheckBox:
            make(new FltkCheckBox());
            break;
        case Kind::Button:
            make(new FltkButton());
            break;
        case Kind::Edit:
            make(new FltkEdit<Fl_Input>());
            break;
        case Kind::SecretEdit:
            make(new FltkEdit<Fl_Secret_Input>());
            break;
        case Kind::DigitEdit:
            make(new FltkEdit<Fl_Int_Input>());
            break;
        case Kind::ComboBox:
            make(new FltkComboBox());
            break;
        case Kind::Grid:
            make(new FltkGrid());
            break;
        case Kind::TrackBar:
            make(new FltkTrackBar());
            break;
        case Kind::Image:
            make(new FltkImage());
            break;
        case Kind::Shape:
            make(new FltkShape());
            break;
        case Kind::None:
            return;
    }
    Fl_Group::current(nullptr);
    binding->peer = this;
    binding->control = &control;
    Entry e;
    e.control = &control;
    e.parent = control.parent();
    e.kind = kind;
    e.widget = widget;
    e.binding = binding;
    entries_[&control] = e;
    ours_.insert(widget);
}

void FltkPeer::discard(Entry& e) {
    Fl_Widget* widget = e.widget;
    e.binding->peer = nullptr;
    e.binding->control = nullptr;
    // Our widgets inside it live on (they are placed again or discarded on
    // their own); FLTK's own parts go with it.
    if (Fl_Group* group = widget->as_group()) {
        for (int i = group->children(); i-- > 0;) {
            Fl_Widget* child = group->child(i);
            if (ours_.count(child) != 0) group->remove(child);
        }
    }
    if (widget->parent() != nullptr) widget->parent()->remove(widget);
    ours_.erase(widget);
    Fl::delete_widget(widget);
}

Fl_Group* FltkPeer::containerFor(const Control& control) {
    for (const Control* p = control.parent(); p != nullptr; p = p->parent()) {
        if (p == &form_) return window_;
        Entry* pe = entry(p);
        if (pe == nullptr) return nullptr;
        if (pe->kind == Kind::PageControl) continue;  // only pages go into the tabs
        if (Fl_Group* group = pe->widget->as_group();
            group != nullptr && pe->kind != Kind::ComboBox && pe->kind != Kind::Grid) {
            return group;
        }
    }
    return nullptr;
}

void FltkPeer::place(Entry& e) {
    if (e.kind == Kind::TabSheet && dynamic_cast<PageControl*>(e.control->parent()) != nullptr) {
        return;  // the page control's tabs take their pages (applyPages)
    }
    Fl_Group* target = containerFor(*e.control);
    if (e.widget->parent() == target) return;
    if (target != nullptr) {
        target->add(e.widget);
    } else if (e.widget->parent() != nullptr) {
        e.widget->parent()->remove(e.widget);
    }
}

void FltkPeer::updateMenuBar() {
    bool wanted = false;
    if (form_.menu != nullptr) {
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
        appliedBounds_ = Rect{-1, -1, -1, -1};
    } else if (!wanted && menuBar_ != nullptr) {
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

Rect FltkPeer::sheetRect(const TabSheet& sheet, const Control& pageControl) const {
    const Rect& b = sheet.bounds();
    if (b.width > 0 && b.height > 0) return b;
    const Rect& pc = pageControl.bounds();
    return Rect{kSheetInset, kSheetTop, std::max(0, pc.width - 2 * kSheetInset),
                std::max(0, pc.height - kSheetTop - kSheetInset)};
}

FltkPeer::Point FltkPeer::clientOrigin(const Control& control) const {
    if (&control == &form_) return Point{0, menuHeight_};
    const Rect r = absoluteRect(control);
    return Point{r.left, r.top};
}

Rect FltkPeer::absoluteRect(const Control& control) const {
    const Control* parent = control.parent();
    if (parent == nullptr) return control.bounds();
    Rect b = control.bounds();
    if (const auto* sheet = dynamic_cast<const TabSheet*>(&control);
        sheet != nullptr && dynamic_cast<const PageControl*>(parent) != nullptr) {
        b = sheetRect(*sheet, *parent);
    }
    const Point origin = clientOrigin(*parent);
    return Rect{origin.x + b.left, origin.y + b.top, b.width, b.height};
}

Color FltkPeer::background(const Control& control) const {
    const Color own = control.color();
    switch (kindOf(control)) {
        // Controls that take their parent's colour unless given one.
        case Kind::Label:
        case Kind::CheckBox:
        case Kind::GroupBox:
        case Kind::PageControl:
        case Kind::TabSheet:
        case Kind::TrackBar:
        case Kind::Image:
            if (own == colors::BtnFace && control.parent() != nullptr)
                return background(*control.parent());
            return own;
        // Controls whose default colour is the window colour.
        case Kind::Edit:
        case Kind::SecretEdit:
        case Kind::DigitEdit:
        case Kind::ComboBox:
        case Kind::Grid:
            return own == colors::BtnFace ? colors::Window : own;
        default:
            return own;
    }
}

// ---- applying the model -------------------------------------------------------

void FltkPeer::applyAll(Entry& e) {
    applyCaption(e);
    applyFont(e);
    applyColor(e);
    applyEnabled(e);
    applyVisible(e);
    applyBounds(e);
    applyState(e);
    const std::string& hint = e.control->hint();
    if (hint.empty()) {
        e.widget->tooltip(nullptr);
    } else if (e.widget->tooltip() == nullptr || hint != e.widget->tooltip()) {
        e.widget->copy_tooltip(hint.c_str());
    }
}

void FltkPeer::applyCaption(Entry& e) {
    Control& c = *e.control;
    switch (e.kind) {
        case Kind::Edit:
        case Kind::SecretEdit:
        case Kind::DigitEdit: {
            auto* input = static_cast<Fl_Input*>(e.widget);
            if (c.text() != input->value()) {
                input->value(c.text().c_str());
                input->position(input->size());
            }
            break;
        }
        case Kind::ComboBox: {
            auto* combo = static_cast<FltkComboBox*>(e.widget);
            if (c.text() != combo->value()) {
                combo->value(c.text().c_str());
                combo->input()->position(combo->input()->size());
            }
            break;
        }
        case Kind::Grid:
        case Kind::TrackBar:
        case Kind::Image:
        case Kind::Shape:
        case Kind::PageControl:
            break;
        case Kind::Button: {
            e.widget->copy_label(stripAccelerators(c.caption()).c_str());
            const char key = acceleratorKey(c.caption());
            static_cast<Fl_Button*>(e.widget)->shortcut(key != 0 ? FL_ALT | key : 0);
            break;
        }
        case Kind::Label:
            e.widget->copy_label(stripAccelerators(c.caption()).c_str());
            if (static_cast<Label&>(c).autoSize) applyBounds(e);
            break;
        default:
            e.widget->copy_label(stripAccelerators(c.caption()).c_str());
            break;
    }
}

void FltkPeer::applyFont(Entry& e) {
    const Control& c = *e.control;
    // Tabs show their captions in the page control's font.
    const Font& font =
        e.kind == Kind::TabSheet && c.parent() != nullptr ? c.parent()->font() : c.font();
    const Fl_Font face = fontFace(font);
    const int size = fontPixels(font);
    const Fl_Color color = toFl(font.color);
    Fl_Widget* w = e.widget;
    w->labelfont(face);
    w->labelsize(size);
    w->labelcolor(color);
    switch (e.kind) {
        case Kind::Edit:
        case Kind::SecretEdit:
        case Kind::DigitEdit: {
            auto* input = static_cast<Fl_Input*>(w);
            input->textfont(face);
            input->textsize(size);
            input->textcolor(color);
            break;
        }
        case Kind::ComboBox: {
            auto* combo = static_cast<FltkComboBox*>(w);
            combo->textfont(face);
            combo->textsize(size);
            combo->textcolor(color);
            combo->menubutton()->textfont(face);
            combo->menubutton()->textsize(size);
            break;
        }
        case Kind::Grid: {
            auto* grid = static_cast<FltkGrid*>(w);
            grid->face = face;
            grid->size = size;
            grid->textColor = color;
            break;
        }
        case Kind::PageControl:
            for (TabSheet* page : static_cast<PageControl&>(*e.control).pages()) {
                if (Entry* pe = entry(page)) applyFont(*pe);
            }
            break;
        case Kind::Label:
            if (static_cast<const Label&>(c).autoSize) applyBounds(e);
            break;
        default:
            break;
    }
}

void FltkPeer::applyColor(Entry& e) {
    const Fl_Color bg = toFl(background(*e.control));
    Fl_Widget* w = e.widget;
    w->color(bg);
    switch (e.kind) {
        case Kind::TabSheet:
            w->selection_color(bg);
            if (w->parent() != nullptr) w->parent()->selection_color(bg);
            break;
        case Kind::Grid:
            static_cast<FltkGrid*>(w)->cellColor = bg;
            break;
        case Kind::ComboBox:
            static_cast<FltkComboBox*>(w)->input()->color(bg);
            break;
        case Kind::Label:
            w->box(static_cast<const Label&>(*e.control).transparent ? FL_NO_BOX : FL_FLAT_BOX);
            break;
        case Kind::Image:
            w->box(static_cast<const Image&>(*e.control).transparent ? FL_NO_BOX : FL_FLAT_BOX);
            break;
        default:
            break;
    }
}

void FltkPeer::applyColorTree(const Control& control) {
    for (Control* child : control.children()) {
        if (Entry* ce = entry(child)) applyColor(*ce);
        applyColorTree(*child);
    }
}

void FltkPeer::applyVisible(Entry& e) {
    if (e.kind == Kind::TabSheet) {
        // Fl_Tabs shows its current page; the tab itself follows tabVisible.
        if (Entry* pc = entry(e.control->parent());
            pc != nullptr && pc->kind == Kind::PageControl) {
            applyPages(*pc);
        }
        return;
    }
    if (e.control->visible()) {
        if (!e.widget->visible()) e.widget->show();
    } else if (e.widget->visible()) {
        e.widget->hide();
    }
}

void FltkPeer::applyEnabled(Entry& e) {
    if (e.control->enabled()) {
        e.widget->activate();
    } else {
        e.widget->deactivate();
    }
}

void FltkPeer::applyBounds(Entry& e) {
    Rect r = absoluteRect(*e.control);
    if (e.kind == Kind::Label && static_cast<const Label&>(*e.control).autoSize) {
        // An auto-size label is as large as its text.
        const Font& font = e.control->font();
        fl_font(fontFace(font), fontPixels(font));
        int tw = 0;
        int th = 0;
        const std::string text = stripAccelerators(e.control->caption());
        fl_measure(text.c_str(), tw, th, 0);
        r.width = tw;
        r.height = std::max(th, fl_height());
    }
    if (e.widget->x() != r.left || e.widget->y() != r.top || e.widget->w() != r.width ||
        e.widget->h() != r.height) {
        e.widget->resize(r.left, r.top, r.width, r.height);
    }
    if (e.kind == Kind::Grid) {
        auto* grid = static_cast<FltkGrid*>(e.widget);
        const auto& model = static_cast<const StringGrid&>(*e.control);
        if (grid->cols() != model.colCount()) grid->cols(model.colCount());
        if (grid->rows() != model.rowCount()) grid->rows(model.rowCount());
        // The original draws a one-pixel grid line after every cell.
        for (int col = 0; col < model.colCount(); ++col) {
            if (grid->col_width(col) != model.colWidth(col) + 1)
                grid->col_width(col, model.colWidth(col) + 1);
        }
        grid->row_height_all(model.defaultRowHeight + 1);
    }
}

void FltkPeer::applyBoundsTree(const Control& control) {
    if (Entry* e = entry(&control)) applyBounds(*e);
    for (Control* child : control.children()) {
        if (dynamic_cast<Form*>(child) == nullptr) applyBoundsTree(*child);
    }
}

void FltkPeer::applyState(Entry& e) {
    Control& c = *e.control;
    switch (e.kind) {
        case Kind::CheckBox:
            static_cast<Fl_Check_Button*>(e.widget)->value(static_cast<CheckBox&>(c).checked() ? 1
                                                                                               : 0);
            break;
        case Kind::ComboBox: {
            auto& model = static_cast<ComboBox&>(c);
            auto* combo = static_cast<FltkComboBox*>(e.widget);
            if (combo->items != model.items()) {
                combo->items = model.items();
                combo->menubutton()->clear();
                for (const std::string& item : combo->items) {
                    combo->menubutton()->add(menuLabel(item).c_str(), 0, nullptr, nullptr, 0);
                }
            }
            if (model.itemIndex() >= 0 &&
                model.itemIndex() < static_cast<int>(combo->items.size())) {
                combo->menubutton()->value(model.itemIndex());
            } else {
                combo->menubutton()->value(static_cast<const Fl_Menu_Item*>(nullptr));
            }
            applyCaption(e);
            break;
        }
        case Kind::Edit:
        case Kind::SecretEdit:
        case Kind::DigitEdit:
            applyCaption(e);
            break;
        case Kind::PageControl:
            applyPages(e);
            break;
        case Kind::Grid:
            applyBounds(e);
            e.widget->redraw();
            break;
        case Kind::TrackBar: {
            auto& model = static_cast<TrackBar&>(c);
            auto* slider = static_cast<FltkTrackBar*>(e.widget);
            slider->bounds(model.min, model.max);
            slider->tickFrequency = model.frequency;
            slider->value(model.position());
            break;
        }
        case Kind::Image: {
            auto& model = static_cast<Image&>(c);
            auto* image = static_cast<FltkImage*>(e.widget);
            image->centered = model.center;
            image->setPicture(model.picture());
            break;
        }
        default:
            break;
    }
}

void FltkPeer::applyPages(Entry& pcEntry) {
    auto* tabs = static_cast<FltkTabs*>(pcEntry.widget);
    auto& pc = static_cast<PageControl&>(*pcEntry.control);
    int index = 0;
    Fl_Widget* active = nullptr;
    Fl_Widget* first = nullptr;
    for (TabSheet* page : pc.pages()) {
        Entry* pe = entry(page);
        if (pe == nullptr) continue;
        Fl_Widget* w = pe->widget;
        if (page->tabVisible()) {
            if (w->parent() != tabs || tabs->find(w) != index) tabs->insert(*w, index);
            ++index;
            if (first == nullptr) first = w;
            if (page == pc.activePage()) active = w;
        } else if (w->parent() == tabs) {
            tabs->remove(w);
        }
    }
    if (active == nullptr) active = first;
    if (active != nullptr) {
        tabs->value(active);
        tabs->selection_color(active->color());
    }
    tabs->redraw();
}

void FltkPeer::applyFormGeometry() {
    const Rect& b = form_.bounds();
    const int w = std::max(1, b.width);
    const int h = std::max(1, b.height + menuHeight_);
    // Only what the model changed moves the window: where the user dragged
    // it stays, as on the original system.
    if (!(b == appliedBounds_)) {
        if (b.left != appliedBounds_.left || b.top != appliedBounds_.top) {
            window_->resize(b.left, b.top, w, h);
        } else {
            window_->size(w, h);
        }
        appliedBounds_ = b;
    }
    window_->size_range(w, h, w, h);
    if (menuBar_ != nullptr) menuBar_->resize(0, 0, w, kMenuBarHeight);
}

void FltkPeer::applyFormAll() {
    window_->copy_label(form_.caption().c_str());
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
    if (!window_->shown()) return;
    const ::Window xid = fl_xid(window_);
    x11::setOpacity(fl_display, xid, form_.effectiveAlpha());
    x11::setAbove(fl_display, xid, form_.topMost(), fresh);
    XFlush(fl_display);
}

void FltkPeer::redraw() {
    window_->redraw();
}

// ---- FormPeer --------------------------------------------------------------------

void FltkPeer::show() {
    reconcile();
    const bool fresh = !window_->shown();
    if (backend_ != nullptr) backend_->windowShown(window_, form_.modal());
    window_->show();
    applyWindowState(fresh);
    if (Control* focused = form_.focusedControl()) {
        if (Entry* e = entry(focused)) e->widget->take_focus();
    }
}

void FltkPeer::hide() {
    if (backend_ != nullptr) backend_->windowHidden(window_);
    window_->hide();
}

void FltkPeer::bringToFront() {
    if (window_->shown()) window_->show();
}

void FltkPeer::changed(Control& control, Property property) {
    if (reconciling_) return;
    if (&control == &form_) {
        switch (property) {
            case Property::Caption:
            case Property::Color:
                applyFormAll();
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
    if (structureChanged() ||
        (e != nullptr && (e->parent != control.parent() || e->kind != kindOf(control)))) {
        reconcile();
        return;
    }
    if (e == nullptr) return;  // not shown by this form (no parent in it)
    switch (property) {
        case Property::Caption:
            applyCaption(*e);
            if (e->kind == Kind::ComboBox) applyState(*e);
            break;
        case Property::Font:
            applyFont(*e);
            break;
        case Property::Color:
            applyColor(*e);
            applyColorTree(control);
            break;
        case Property::Visible:
            applyVisible(*e);
            break;
        case Property::Enabled:
            applyEnabled(*e);
            break;
        case Property::Bounds:
            applyBoundsTree(control);
            break;
        case Property::State:
            applyState(*e);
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
    if (!isLive(control)) {
        scheduleReconcile();
        return;
    }
    const std::weak_ptr<int> token = alive_;
    if (!inputBlocked()) runHandler([&] { action(*control); });
    if (token.expired()) return;  // the form went away in the handler
    if (!isLive(control)) {
        scheduleReconcile();
        return;
    }
    // The widget shows what the model holds now (a filter may have refused).
    if (Entry* e = entry(control); e != nullptr && e->kind == kindOf(*control)) {
        applyCaption(*e);
        applyState(*e);
        redraw();
    }
}

void FltkPeer::widgetCallback(FltkBinding& binding, Fl_Widget* widget) {
    Entry* e = entry(binding.control);
    if (e == nullptr) return;
    switch (e->kind) {
        case Kind::Button:
            userInput(e->control, [](Control& c) { c.click(); });
            break;
        case Kind::CheckBox:
            userInput(e->control, [](Control& c) {
                if (auto* box = as<CheckBox>(&c)) box->click();
            });
            break;
        case Kind::ComboBox: {
            auto* combo = static_cast<FltkComboBox*>(e->widget);
            if (widget == combo->menubutton()) {
                const int index = combo->menubutton()->value();
                userInput(e->control, [index](Control& c) {
                    if (auto* box = as<ComboBox>(&c)) box->setItemIndex(index);
                });
            } else {
                const std::string text = combo->input()->value();
                userInput(e->control, [text](Control& c) {
                    if (auto* box = as<ComboBox>(&c)) box->setTypedText(text);
                });
            }
            break;
        }
        case Kind::TrackBar: {
            const int position =
                static_cast<int>(static_cast<Fl_Slider*>(e->widget)->value() + 0.5);
            userInput(e->control, [position](Control& c) {
                if (auto* bar = as<TrackBar>(&c)) bar->setPosition(position);
            });
            break;
        }
        case Kind::PageControl: {
            Fl_Widget* current = static_cast<Fl_Tabs*>(e->widget)->value();
            if (current == nullptr || ours_.count(current) == 0) break;
            Control* sheet = static_cast<FltkBinding*>(current->user_data())->control;
            userInput(e->control, [sheet](Control& c) {
                auto* pc = as<PageControl>(&c);
                if (pc == nullptr) return;
                for (TabSheet* page : pc->pages()) {
                    if (page == sheet) pc->setActivePage(page);
                }
            });
            break;
        }
        case Kind::Grid: {
            auto* grid = static_cast<FltkGrid*>(e->widget);
            if (Fl::event() != FL_PUSH || grid->callback_context() != Fl_Table::CONTEXT_CELL) break;
            const int row = grid->callback_row();
            const int col = grid->callback_col();
            if (row < grid->fixedRows || col < grid->fixedCols) break;
            userInput(e->control, [row, col](Control& c) {
                auto* model = as<StringGrid>(&c);
                if (model == nullptr) return;
                model->selectedRow = row;
                model->selectedCol = col;
                model->click();
            });
            grid->redraw();
            break;
        }
        default:
            break;
    }
}

void FltkPeer::typed(FltkBinding& binding, char key) {
    userInput(binding.control, [key](Control& c) { c.keyPress(key); });
}

void FltkPeer::editedInWidget(FltkBinding& binding, const std::string& value) {
    userInput(binding.control, [value](Control& c) {
        std::string text = value;
        if (auto* edit = as<Edit>(&c); edit != nullptr && edit->digitsOnly) {
            std::erase_if(text, [](char ch) { return ch < '0' || ch > '9'; });
        }
        c.setText(text);
    });
}

void FltkPeer::labelClicked(FltkBinding& binding, bool doubleClick) {
    userInput(binding.control, [doubleClick](Control& c) {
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
    Form& form = form_;
    runHandler([&form] { form.close(); });
}

void FltkPeer::menuItemChosen(MenuItem* item) {
    if (form_.menu == nullptr || inputBlocked()) return;
    const auto& items = form_.menu->items;
    if (std::find(items.begin(), items.end(), item) == items.end()) return;
    runHandler([item] { item->click(); });
}

}  // namespace qmv::platform
