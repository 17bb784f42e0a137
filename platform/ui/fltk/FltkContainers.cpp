// Controls that hold others: panels, group boxes, page controls and their
// tab sheets.
#include <algorithm>

#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

using namespace fltkui;

namespace {
// Where a tab sheet sits in its page control when the model gives it no
// bounds of its own: the original's metrics for an 8 pt tab font.
constexpr int kSheetInset = 4;
constexpr int kSheetTop = 24;
}  // namespace

FltkPanel::FltkPanel() : Fl_Group(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    clip_children(1);  // children end at the box, as on the original
    box(FL_THIN_UP_BOX);
    align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    prepare(*this, *this);
}

int FltkPanel::handle(int event) {
    return tabKey(*this, event) ? 1 : Fl_Group::handle(event);
}

// ---- group box -------------------------------------------------------------------

FltkGroupBox::FltkGroupBox() : Fl_Group(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    clip_children(1);  // children end at the box, as on the original
    box(FL_FLAT_BOX);
    // The caption is drawn by draw() on the frame, never outside.
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    prepare(*this, *this);
}

int FltkGroupBox::handle(int event) {
    return tabKey(*this, event) ? 1 : Fl_Group::handle(event);
}

void FltkGroupBox::draw() {
    if ((damage() & ~FL_DAMAGE_CHILD) != 0) {
        const Fl_Color bg = color();
        fl_rectf(x(), y(), w(), h(), bg);
        fl_font(labelfont(), labelsize());
        const int textHeight = fl_height();
        const int frameTop = y() + textHeight / 2;
        fl_draw_box(FL_ENGRAVED_FRAME, x(), frameTop, w(), h() - (frameTop - y()), bg);
        const char* text = label();
        if (text != nullptr && *text != '\0') {
            int tw = 0;
            int th = 0;
            fl_measure(text, tw, th, 0);
            fl_rectf(x() + 6, y(), tw + 4, textHeight, bg);
            fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
            fl_draw(text, x() + 8, y(), tw, textHeight,
                    FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE, nullptr, 0);
        }
    }
    draw_children();
}

// ---- page control -----------------------------------------------------------------

FltkTabs::FltkTabs() : Fl_Tabs(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    box(FL_THIN_UP_BOX);
    prepare(*this, *this);
    when(FL_WHEN_CHANGED);
}

int FltkTabs::handle(int event) {
    if (blocked(*this, event)) return 1;
    if (tabKey(*this, event)) return 1;
    return Fl_Tabs::handle(event);
}

bool FltkTabs::placesChild(const Control& child) const {
    return dynamic_cast<const TabSheet*>(&child) != nullptr;
}

void FltkTabs::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    // The tabs show their captions in this font.
    auto* pc = live<PageControl>();
    if (pc == nullptr) return;
    for (TabSheet* page : pc->pages()) {
        if (FltkBinding* sheet = peer->bindingOf(page)) peer->applyFont(*sheet);
    }
}

// Fl_Tabs shows its current page; a tab is there while tabVisible().
void FltkTabs::applyState() {
    auto* pc = live<PageControl>();
    if (pc == nullptr) return;
    int index = 0;
    Fl_Widget* active = nullptr;
    Fl_Widget* first = nullptr;
    for (TabSheet* page : pc->pages()) {
        FltkBinding* sheet = peer->bindingOf(page);
        if (sheet == nullptr) continue;
        Fl_Widget* w = &sheet->widget();
        if (page->tabVisible()) {
            if (w->parent() != this || find(w) != index) insert(*w, index);
            ++index;
            if (first == nullptr) first = w;
            if (page == pc->activePage()) active = w;
        } else if (w->parent() == this) {
            remove(w);
        }
    }
    if (active == nullptr) active = first;
    if (active != nullptr) {
        value(active);
        selection_color(active->color());
    }
    redraw();
}

void FltkTabs::callback(Fl_Widget*) {
    Fl_Widget* current = value();
    if (current == nullptr || !peer->isOurs(current)) return;
    Control* sheet = static_cast<FltkBinding*>(current->user_data())->control;
    peer->userInput(control, [sheet](Control& c) {
        auto* pc = dynamic_cast<PageControl*>(&c);
        if (pc == nullptr) return;
        for (TabSheet* page : pc->pages()) {
            if (page == sheet) pc->setActivePage(page);
        }
    });
}

// ---- tab sheet --------------------------------------------------------------------

FltkTabSheet::FltkTabSheet() : Fl_Group(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    clip_children(1);  // children end at the box, as on the original
    box(FL_NO_BOX);
    prepare(*this, *this);
}

int FltkTabSheet::handle(int event) {
    return tabKey(*this, event) ? 1 : Fl_Group::handle(event);
}

Rect FltkTabSheet::layoutBounds() const {
    const Rect& b = control->bounds();
    const Control* pc = control->parent();
    if (dynamic_cast<const PageControl*>(pc) == nullptr || (b.width > 0 && b.height > 0)) return b;
    const Rect& outer = pc->bounds();
    return Rect{kSheetInset, kSheetTop, std::max(0, outer.width - 2 * kSheetInset),
                std::max(0, outer.height - kSheetTop - kSheetInset)};
}

const Font& FltkTabSheet::shownFont() const {
    return control->parent() != nullptr ? control->parent()->font() : control->font();
}

void FltkTabSheet::applyColor(Fl_Color background) {
    color(background);
    selection_color(background);
    if (parent() != nullptr) parent()->selection_color(background);
}

void FltkTabSheet::applyVisible() {
    // The page control shows its current page and the tabs that are visible.
    if (FltkBinding* pc = peer->bindingOf(control->parent());
        pc != nullptr && pc->placesChild(*control)) {
        pc->applyState();
    }
}

}  // namespace qmv::platform
