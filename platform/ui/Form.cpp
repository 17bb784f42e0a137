#include "platform/ui/Form.h"

#include "platform/app/Application.h"

namespace qmv::platform {

Form::Form(Component* owner, std::string name, std::string className)
    : Control(owner, std::move(name), std::move(className)) {
    Control::setVisible(false);
}

Form::~Form() {
    if (Application::exists() && Application::current().mainForm == this) {
        Application::current().mainForm = nullptr;
    }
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
        position = FormPosition::Designed;
    }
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
    modalResult = 0;
    modal_ = true;
    show();
    Application& app = Application::current();
    while (modalResult == 0 && visible() && !app.terminated()) app.step(INT64_MAX);
    modal_ = false;
    if (visible()) hide();
    return modalResult;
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
