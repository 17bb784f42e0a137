// A top-level window of the component model.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Backend.h"
#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

namespace qmv::platform {

enum class BorderStyle { None, Single, Dialog };
enum class FormPosition { Designed, ScreenCenter };

// The buttons of the window's title bar. A dialog border never has a
// minimise or maximise button; without the system menu there is no button
// at all (not even close).
struct BorderIcons {
    bool systemMenu = true;
    bool minimize = true;
    bool maximize = true;
};

class Form : public Control {
  public:
    Form(Component* owner, std::string name, std::string className);
    ~Form() override;

    Form* form() override { return this; }

    BorderStyle borderStyle = BorderStyle::Single;
    BorderIcons borderIcons;
    // True when the title bar offers a minimise button.
    bool minimizeButton() const {
        return borderStyle == BorderStyle::Single && borderIcons.systemMenu && borderIcons.minimize;
    }
    FormPosition position = FormPosition::Designed;
    MainMenu* menu = nullptr;

    int clientWidth() const { return bounds().width; }
    int clientHeight() const { return bounds().height; }
    void setClientSize(int width, int height);
    void moveTo(int left, int top);

    bool topMost() const { return topMost_; }
    void setTopMost(bool topMost);
    // Window opacity, 255 opaque; takes effect only on a layered window.
    bool layered() const { return layered_; }
    void setLayered(bool layered);
    int alpha() const { return alpha_; }
    void setAlpha(int alpha);
    // Opacity the window system shows: alpha when layered, else opaque.
    int effectiveAlpha() const { return layered_ ? alpha_ : 255; }

    std::function<void(Form&)> onShow;
    std::function<void(Form&)> onHide;
    std::function<void(Form&, bool& canClose)> onCloseQuery;
    std::function<void(Form&)> onClose;

    void setVisible(bool visible) override;
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Asks the form to close: close query, close, hide; closing the main
    // form ends the application. Returns true when it closed.
    bool close();
    // Shows the form and runs a nested loop until it hides or a modal
    // result is set. Returns the modal result.
    int showModal();
    bool modal() const { return modal_; }
    int modalResult = 0;
    void bringToFront();

    // Focus inside this form. Setting it moves the window's focus at once
    // when the control can take it (else at the next showing).
    Control* focusedControl() const { return focused_; }
    void setFocusedControl(Control* control);
    // The window system moved the focus (a click, Tab): recorded only.
    void focusMoved(Control* control) { focused_ = control; }
    // The next control Tab stops at after from (before it when backwards),
    // in the Tab order of each parent: showing, enabled, wrapping round.
    // The first (last) one when from is none of them; null when there is none.
    Control* nextTabStop(const Control* from, bool forward = true) const;

    // Called by controls when their state changed.
    void controlChanged(Control& control, Property property);
    FormPeer* peer() const { return peer_.get(); }

  private:
    std::unique_ptr<FormPeer> peer_;
    Control* focused_ = nullptr;
    bool topMost_ = false;
    bool layered_ = false;
    int alpha_ = 255;
    bool modal_ = false;
};

}  // namespace qmv::platform
