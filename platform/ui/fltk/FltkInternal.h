// Inside the FLTK backend: the widget classes that show the controls, the
// form's peer, and small conversions. Only the backend's files (and its
// white-box test) include this.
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

// ---- widgets -------------------------------------------------------------

// Ties a widget to its control and the form's peer; the widget's user_data
// points here. The peer clears both when it lets go of the widget.
struct FltkBinding {
    FltkPeer* peer = nullptr;
    Control* control = nullptr;
    // The control, when it still lives in the form and has type T.
    template <class T>
    T* live() const;
};

class FltkFormWindow final : public Fl_Double_Window, public FltkBinding {
  public:
    FltkFormWindow(int x, int y, int w, int h);
    int handle(int event) override;
};

// The window's main menu: items are read from the model when drawn or used.
class FltkMenuBar final : public Fl_Menu_Bar, public FltkBinding {
  public:
    FltkMenuBar(int x, int y, int w, int h);
    void refresh();
    int handle(int event) override;

  protected:
    void draw() override;

  private:
    std::string signature_;
};

class FltkGroupBox final : public Fl_Group, public FltkBinding {
  public:
    FltkGroupBox();

  protected:
    void draw() override;
};

class FltkPanel final : public Fl_Group, public FltkBinding {
  public:
    FltkPanel();
};

class FltkTabs final : public Fl_Tabs, public FltkBinding {
  public:
    FltkTabs();
    int handle(int event) override;
};

class FltkTabSheet final : public Fl_Group, public FltkBinding {
  public:
    FltkTabSheet();
};

class FltkLabel final : public Fl_Box, public FltkBinding {
  public:
    FltkLabel();
    int handle(int event) override;

  protected:
    void draw() override;

  private:
    bool swallowRelease_ = false;
};

class FltkCheckBox final : public Fl_Check_Button, public FltkBinding {
  public:
    FltkCheckBox();
};

class FltkButton final : public Fl_Button, public FltkBinding {
  public:
    FltkButton();
};

// An edit: typed characters go to the model's keyPress (whose filters may
// drop them) and the widget then shows the model's text.
template <class Base>
class FltkEdit final : public Base, public FltkBinding {
  public:
    FltkEdit();
    int handle(int event) override;
};

class FltkComboBox final : public Fl_Input_Choice, public FltkBinding {
  public:
    FltkComboBox();
    int handle(int event) override;
    std::vector<std::string> items;  // what the menu shows
};

class FltkGrid final : public Fl_Table, public FltkBinding {
  public:
    FltkGrid();
    Fl_Font face = FL_HELVETICA;
    int size = 11;
    Fl_Color textColor = FL_BLACK;
    Fl_Color cellColor = FL_WHITE;
    int fixedCols = 1;
    int fixedRows = 1;

  protected:
    void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;
};

class FltkTrackBar final : public Fl_Slider, public FltkBinding {
  public:
    FltkTrackBar();
    int tickFrequency = 1;

  protected:
    void draw() override;
};

class FltkImage final : public Fl_Box, public FltkBinding {
  public:
    FltkImage();
    ~FltkImage() override;
    void setPicture(const Picture& picture);
    bool centered = false;

  protected:
    void draw() override;

  private:
    std::vector<unsigned char> pixels_;
    std::unique_ptr<Fl_RGB_Image> picture_;
};

class FltkShape final : public Fl_Box, public FltkBinding {
  public:
    FltkShape();

  protected:
    void draw() override;
};

// ---- the form's peer -------------------------------------------------------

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

    Form& form() { return form_; }
    FltkBackend* backend() const { return backend_; }
    void detachBackend();
    Fl_Widget* widgetOf(const Control& control) const;
    // True while the control belongs to the form's tree of controls (it has
    // not been destroyed or taken out).
    bool isLive(const Control* control) const;
    // True while a modal window opened later than this form blocks it.
    bool inputBlocked() const;

    // User input from the widgets.
    void widgetCallback(FltkBinding& binding, Fl_Widget* widget);
    void typed(FltkBinding& binding, char key);
    void editedInWidget(FltkBinding& binding, const std::string& value);
    void labelClicked(FltkBinding& binding, bool doubleClick);
    void closeRequested();
    void menuItemChosen(MenuItem* item);
    // Re-reads the structure of the form at the next loop turn.
    void scheduleReconcile();

  private:
    enum class Kind {
        None,
        Panel,
        GroupBox,
        PageControl,
        TabSheet,
        Label,
        CheckBox,
        Button,
        Edit,
        SecretEdit,
        DigitEdit,
        ComboBox,
        Grid,
        TrackBar,
        Image,
        Shape
    };
    struct Entry {
        Control* control = nullptr;
        Control* parent = nullptr;
        Kind kind = Kind::None;
        Fl_Widget* widget = nullptr;
        FltkBinding* binding = nullptr;
    };
    struct Point {
        int x = 0;
        int y = 0;
    };

    static Kind kindOf(const Control& control);
    static void onReconcile(void* self);

    void userInput(Control* control, const std::function<void(Control&)>& action);
    void collect(const Control& parent, std::vector<Control*>& out) const;
    bool structureChanged() const;
    void reconcile();
    Entry* entry(const Control* control);
    void create(Control& control, Kind kind);
    void discard(Entry& entry);
    void place(Entry& entry);
    Fl_Group* containerFor(const Control& control);
    void updateMenuBar();

    void applyAll(Entry& entry);
    void applyCaption(Entry& entry);
    void applyFont(Entry& entry);
    void applyColor(Entry& entry);
    void applyColorTree(const Control& control);
    void applyVisible(Entry& entry);
    void applyEnabled(Entry& entry);
    void applyBounds(Entry& entry);
    void applyBoundsTree(const Control& control);
    void applyState(Entry& entry);
    void applyPages(Entry& pageControl);
    void applyFormGeometry();
    void applyFormAll();
    void applyWindowState(bool fresh);
    void redraw();

    Rect absoluteRect(const Control& control) const;
    Point clientOrigin(const Control& control) const;
    Rect sheetRect(const TabSheet& sheet, const Control& pageControl) const;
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
};

template <class T>
T* FltkBinding::live() const {
    if (peer == nullptr || !peer->isLive(control)) return nullptr;
    return dynamic_cast<T*>(control);
}

}  // namespace qmv::platform
