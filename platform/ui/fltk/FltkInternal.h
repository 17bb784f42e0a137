// Inside the FLTK backend: conversions, the binding every control's widget
// carries, and the form's peer. Only the backend's files (and its white-box
// test) include this; the widget classes are in FltkWidgets.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkInclude.h"

namespace qmv::platform {

namespace fltkui {

// ---- conversions ---------------------------------------------------------

Fl_Color toFl(Color color);
// FLTK face for a model font: Helvetica (Courier, Times by name), bold
// variant when bold.
Fl_Font fontFace(const Font& font);
// Font::size is points at 96 dpi; FLTK sizes are pixels.
int fontPixels(const Font& font);
// Gives FLTK's sans-serif faces the family the designs' captions fit in.
void useFontFamilies();
// "&OK" -> "OK", "R&&D" -> "R&D".
std::string stripAccelerators(const std::string& caption);
// The accelerator letter of a caption ('o' for "&OK"), 0 when none.
char acceleratorKey(const std::string& caption);
// A caption as an Fl_Menu_::add() label: '/', '\\' and '_' escaped; '&'
// kept, as FLTK menus read it the way the original menus do.
std::string menuLabel(const std::string& caption);
// A label type that draws text as given: no '@' symbols, no '&' underlines.
Fl_Labeltype plainLabel();

// Runs a handler as the class library runs event handlers (an escaping
// error is shown by the application).
void runHandler(const std::function<void()>& handler);

// While alive, keeps the application's timers and posted messages going
// from inside one of FLTK's own nested loops (an open menu), where the
// application's loop does not run.
class LoopPump {
  public:
    explicit LoopPump(FltkEventSource& events);
    ~LoopPump();
    LoopPump(const LoopPump&) = delete;
    LoopPump& operator=(const LoopPump&) = delete;

  private:
    static void tick(void* self);
    FltkEventSource& events_;
};

}  // namespace fltkui

// ---- bindings --------------------------------------------------------------

// Ties a widget to its control and the form's peer; the widget's user_data
// points here. The peer clears both when it lets go of the widget.
struct FltkLink {
    FltkPeer* peer = nullptr;
    Control* control = nullptr;
    // The control, when it still lives in the form and has type T.
    template <class T>
    T* live() const;
};

// Where a control's background comes from while its colour is the model's
// default (BtnFace), as the original class library does it.
enum class Backdrop { Own, Parent, Window };

// The widget of one kind of control: everything that differs between the
// kinds lives in its binding, so the peer stays the same for every kind.
// Each apply* reads the bound control and shows it in the widget.
class FltkBinding : public FltkLink {
  public:
    virtual ~FltkBinding() = default;
    virtual Fl_Widget& widget() = 0;

    // False when the control now needs a widget of another kind (an edit
    // that became a password edit); the peer then makes a new one.
    virtual bool shows(const Control&) const { return true; }
    // The group that takes the widgets of the control's children; null when
    // they go to the next container up.
    virtual Fl_Group* childContainer() { return nullptr; }
    // True when this binding puts the child's widget in place itself.
    virtual bool placesChild(const Control&) const { return false; }
    // The control's bounds in its parent's client area.
    virtual Rect layoutBounds() const { return control->bounds(); }
    virtual Backdrop backdrop() const { return Backdrop::Own; }

    virtual void applyCaption();
    virtual const Font& shownFont() const { return control->font(); }
    virtual void applyFont(Fl_Font face, int size, Fl_Color color);
    virtual void applyColor(Fl_Color background);
    virtual void applyVisible();
    // Widget bounds in window coordinates, from the model's rectangle.
    virtual Rect fitBounds(Rect r) { return r; }
    virtual void afterBounds() {}
    virtual void applyState() {}
    // Once the whole form has been built or rebuilt.
    virtual void afterReconcile() {}
    // FLTK's callback from the widget (or one of its parts).
    virtual void callback(Fl_Widget*) {}
};

// A new widget for the control (it is not a form), with its binding.
FltkBinding* makeBinding(Control& control);

// ---- the form's peer -------------------------------------------------------

class FltkFormWindow;
class FltkMenuBar;

class FltkPeer final : public FormPeer {
  public:
    FltkPeer(FltkBackend& backend, Form& form);
    ~FltkPeer() override;
    FltkPeer(const FltkPeer&) = delete;
    FltkPeer& operator=(const FltkPeer&) = delete;

    void show() override;
    void hide() override;
    void changed(Control& control, Property property) override;
    void bringToFront() override;
    void focus(Control* control) override;

    Form& form() { return form_; }
    FltkBackend* backend() const { return backend_; }
    void detachBackend();
    Fl_Widget* widgetOf(const Control& control) const;
    FltkBinding* bindingOf(const Control* control);
    // True for a widget the peer made for a control.
    bool isOurs(const Fl_Widget* widget) const { return ours_.count(widget) != 0; }
    // True while the control belongs to the form's tree of controls (it has
    // not been destroyed or taken out).
    bool isLive(const Control* control) const;
    // True when the window stays on top: the form's own setting, or shown as
    // the transient of a stay-on-top owner.
    bool staysOnTop() const { return form_.topMost() || ownerAbove_; }
    // True while a modal window opened later than this form blocks it.
    bool inputBlocked() const;

    // What a binding asks of the peer when one change touches more.
    void applyFont(FltkBinding& binding);
    void applyBounds(FltkBinding& binding);

    // User input from the widgets: runs the action on the live control,
    // then shows what the model holds.
    void userInput(Control* control, const std::function<void(Control&)>& action);
    void editedInWidget(FltkLink& link, const std::string& value);
    void labelClicked(FltkLink& link, bool doubleClick);
    void closeRequested();
    // Tab (backwards with Shift) was pressed in the window: the focus goes
    // to the next control in the form's Tab order.
    void tabPressed(bool backwards);
    // After each event in the window: the model records where FLTK's focus went.
    void focusSeen();
    void menuItemChosen(MenuItem* item);
    // FLTK saw the window unmapped while shown.
    void unmapped();
    // Re-reads the structure of the form at the next loop turn.
    void scheduleReconcile();

  private:
    struct Entry {
        Control* control = nullptr;
        Control* parent = nullptr;
        FltkBinding* binding = nullptr;
        Fl_Widget* widget = nullptr;
    };
    struct Point {
        int x = 0;
        int y = 0;
    };

    static void onReconcile(void* self);
    // The control whose widget holds (or contains) the widget.
    Control* controlOf(const Fl_Widget* widget) const;
    static void onUnmapped(void* self);

    void collect(const Control& parent, std::vector<Control*>& out) const;
    bool structureChanged() const;
    void reconcile();
    Entry* entry(const Control* control);
    void create(Control& control);
    void discard(Entry& entry);
    void place(Entry& entry);
    Fl_Group* containerFor(const Control& control);
    void updateMenuBar();

    void applyAll(Entry& entry);
    void applyColor(Entry& entry);
    void applyColorTree(const Control& control);
    void applyEnabled(Entry& entry);
    void applyBoundsTree(const Control& control);
    void applyFormGeometry();
    void applyFormAll();
    void applyWindowState(bool fresh);
    void redraw();

    Rect absoluteRect(const Control& control) const;
    Point clientOrigin(const Control& control) const;
    Color background(const Control& control) const;

    FltkBackend* backend_;
    Form& form_;
    FltkFormWindow* window_ = nullptr;
    FltkMenuBar* menuBar_ = nullptr;
    int menuHeight_ = 0;
    Rect appliedBounds_{-1, -1, -1, -1};
    std::unordered_map<const Control*, Entry> entries_;
    std::unordered_set<const Fl_Widget*> ours_;
    std::vector<std::pair<const Control*, const Control*>> structure_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool reconciling_ = false;
    bool reconcileQueued_ = false;
    bool hiding_ = false;
    const Fl_Widget* seenFocus_ = nullptr;
    // Shown as the transient of a stay-on-top owner: stays on top with it.
    bool ownerAbove_ = false;
};

template <class T>
T* FltkLink::live() const {
    if (peer == nullptr || !peer->isLive(control)) return nullptr;
    return dynamic_cast<T*>(control);
}

}  // namespace qmv::platform
