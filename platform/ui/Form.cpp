/*
 * Keeps a form's state and mirrors it to a window peer, which the first showing creates and later
 * hiding keeps. Setters store the value, then report it through controlChanged(), which drops it
 * while there is no peer. show(), hide(), close() and showModal() all pass through setVisible(),
 * so the peer and the onShow and onHide handlers follow one path. Tab order is worked out afresh
 * from the control tree at each request.
 */
#include "platform/ui/Form.h"

#include <algorithm>
#include <vector>

#include "platform/app/Application.h"

namespace qmv::platform {

Form::Form(Component* owner, std::string name, std::string className)
    : Control(owner, std::move(name), std::move(className)) {
    // Starting hidden makes the first show() a real change, so it gets past the early return in
    // setVisible().
    Control::setVisible(false);
}

Form::~Form() {
    if (Application::exists() && Application::current().mainForm == this) {
        Application::current().mainForm = nullptr;
    }
    // The peer was created from this form, so it goes while the other members and the Control base
    // still exist.
    peer_.reset();
}

void Form::setClientSize(int width, int height) {
    Rect r = bounds();
    r.width = width;
    r.height = height;
    setBounds(r);
}

void Form::moveTo(int left, int top) {
    Rect r = bounds();
    r.left = left;
    r.top = top;
    setBounds(r);
}

void Form::setTopMost(bool topMost) {
    if (topMost == topMost_) return;
    topMost_ = topMost;
    controlChanged(*this, Property::Window);
}

void Form::setLayered(bool layered) {
    if (layered == layered_) return;
    layered_ = layered;
    controlChanged(*this, Property::Window);
}

void Form::setAlpha(int alpha) {
    if (alpha == alpha_) return;
    alpha_ = alpha;
    controlChanged(*this, Property::Window);
}

void Form::controlChanged(Control& control, Property property) {
    if (peer_) peer_->changed(control, property);
}

void Form::setVisible(bool visible) {
    if (visible == this->visible()) return;
    if (visible && position == FormPosition::ScreenCenter && Application::exists() &&
        Application::current().backend() != nullptr) {
        const ScreenInfo screen = Application::current().backend()->screen();
        moveTo((screen.width - clientWidth()) / 2, (screen.height - clientHeight()) / 2);
        // Centres once: a form 800 wide on a 1920 screen gets left 560, and later showings keep
        // wherever it has been moved.
        position = FormPosition::Designed;
    }
    // State changes before the peer and handlers run, so a nested setVisible() with the same value
    // returns at once.
    Control::setVisible(visible);
    if (visible) {
        if (!peer_ && Application::exists() && Application::current().backend() != nullptr) {
            peer_ = Application::current().backend()->createPeer(*this);
        }
        if (peer_) peer_->show();
        if (onShow) onShow(*this);
    } else {
        if (peer_) peer_->hide();
        if (onHide) onHide(*this);
    }
}

bool Form::close() {
    bool canClose = true;
    if (onCloseQuery) onCloseQuery(*this, canClose);
    if (!canClose) return false;
    if (onClose) onClose(*this);
    hide();
    if (Application::exists() && Application::current().mainForm == this) {
        Application::current().terminate();
    }
    return true;
}

int Form::showModal() {
    // Cleared before show(), because onShow may already set a result, which then ends the loop
    // before its first step. Zero means no answer yet, so a form hidden without a result returns
    // 0.
    modalResult = 0;
    modal_ = true;
    show();
    Application& app = Application::current();
    while (modalResult == 0 && visible() && !app.terminated()) app.step(INT64_MAX);
    modal_ = false;
    if (visible()) hide();
    return modalResult;
}

void Form::setFocusedControl(Control* control) {
    focused_ = control;
    if (peer_ && visible()) peer_->focus(control);
}

namespace {

// The nearest form is checked too before the walk stops, so a hidden or disabled form has no tab
// stops.
bool usable(const Control& control) {
    for (const Control* c = &control; c != nullptr; c = c->parent()) {
        if (!c->visible() || !c->enabled()) return false;
        if (dynamic_cast<const Form*>(c) != nullptr) break;
    }
    return true;
}

// A page control's controls are those of the page it shows.
bool hiddenPage(const Control& parent, const Control& child) {
    const auto* pages = dynamic_cast<const PageControl*>(&parent);
    if (pages == nullptr || dynamic_cast<const TabSheet*>(&child) == nullptr) return false;
    const TabSheet* shown = pages->activePage();
    // With no active page the first one with a visible tab counts as shown; if there is none,
    // every sheet is skipped.
    if (shown == nullptr) {
        for (TabSheet* page : pages->pages()) {
            if (page->tabVisible()) {
                shown = page;
                break;
            }
        }
    }
    return &child != shown;
}

// Depth first, a control before its children. An unusable control drops its whole subtree, while
// one that is merely no tab stop still has its children searched.
void collectTabStops(const Control& parent, std::vector<Control*>& out) {
    for (Control* child : parent.tabOrdered()) {
        if (dynamic_cast<Form*>(child) != nullptr || !usable(*child)) continue;
        if (hiddenPage(parent, *child)) continue;
        if (child->tabStop()) out.push_back(child);
        collectTabStops(*child, out);
    }
}

}  // namespace

Control* Form::nextTabStop(const Control* from, bool forward) const {
    std::vector<Control*> stops;
    collectTabStops(*this, stops);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end()) return forward ? stops.front() : stops.back();
    const size_t at = static_cast<size_t>(it - stops.begin());
    const size_t n = stops.size();
    // Adding n keeps the unsigned index from going below zero: backwards from 0 of 3 gives (0 + 3
    // - 1) % 3 = 2.
    return stops[forward ? (at + 1) % n : (at + n - 1) % n];
}

void Form::bringToFront() {
    if (peer_) peer_->bringToFront();
}

void PopupMenu::popup(int x, int y) {
    if (Application::exists() && Application::current().backend() != nullptr) {
        Application::current().backend()->popupMenu(*this, x, y);
    }
}

}  // namespace qmv::platform
