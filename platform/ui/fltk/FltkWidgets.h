// The FLTK widgets that show a form and its controls. Each control's widget
// is its binding too: it knows how its kind shows the model and how user
// input on it reaches the model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/fltk/FltkInternal.h"

namespace qmv::platform {

// ---- the window and its menu bar --------------------------------------------

class FltkFormWindow final : public Fl_Double_Window, public FltkLink {
  public:
    FltkFormWindow(int x, int y, int w, int h);
    int handle(int event) override;
};

// The window's main menu: items are read from the model when drawn or used.
class FltkMenuBar final : public Fl_Menu_Bar, public FltkLink {
  public:
    FltkMenuBar(int x, int y, int w, int h);
    void refresh();
    int handle(int event) override;

  protected:
    void draw() override;

  private:
    std::string signature_;
};

// ---- containers ----------------------------------------------------------------

// Any control without a widget of its own kind: a raised panel with a centred
// caption that holds its children.
class FltkPanel final : public Fl_Group, public FltkBinding {
  public:
    FltkPanel();
    int handle(int event) override;
    Fl_Widget& widget() override { return *this; }
    Fl_Group* childContainer() override { return this; }
};

class FltkGroupBox final : public Fl_Group, public FltkBinding {
  public:
    FltkGroupBox();
    int handle(int event) override;
    Fl_Widget& widget() override { return *this; }
    Fl_Group* childContainer() override { return this; }
    Backdrop backdrop() const override { return Backdrop::Parent; }

  protected:
    void draw() override;
};

// A page control: only its tab sheets go in, the tabs follow tabVisible.
class FltkTabs final : public Fl_Tabs, public FltkBinding {
  public:
    FltkTabs();
    int handle(int event) override;
    Fl_Widget& widget() override { return *this; }
    bool placesChild(const Control& child) const override;
    Backdrop backdrop() const override { return Backdrop::Parent; }
    void applyCaption() override {}
    void applyFont(Fl_Font face, int size, Fl_Color color) override;
    void applyState() override;
    void afterReconcile() override { applyState(); }
    void callback(Fl_Widget*) override;
};

class FltkTabSheet final : public Fl_Group, public FltkBinding {
  public:
    FltkTabSheet();
    int handle(int event) override;
    Fl_Widget& widget() override { return *this; }
    Fl_Group* childContainer() override { return this; }
    Rect layoutBounds() const override;
    Backdrop backdrop() const override { return Backdrop::Parent; }
    // The tab shows its caption in the page control's font.
    const Font& shownFont() const override;
    void applyColor(Fl_Color background) override;
    void applyVisible() override;
};

// ---- simple controls ---------------------------------------------------------

class FltkLabel final : public Fl_Box, public FltkBinding {
  public:
    FltkLabel();
    int handle(int event) override;
    Fl_Widget& widget() override { return *this; }
    Backdrop backdrop() const override { return Backdrop::Parent; }
    void applyCaption() override;
    void applyFont(Fl_Font face, int size, Fl_Color color) override;
    void applyColor(Fl_Color background) override;
    Rect fitBounds(Rect r) override;
    void afterBounds() override { fitText(); }
    // Smallest size a text is shrunk to.
    static constexpr int kMinTextSize = 6;

  protected:
    void draw() override;

  private:
    // Alignment, wrapping and the shown size for the text and the box.
    void fitText();
    bool swallowRelease_ = false;
    int designSize_ = 11;
};

class FltkCheckBox final : public Fl_Check_Button, public FltkBinding {
  public:
    FltkCheckBox();
    Fl_Widget& widget() override { return *this; }
    Backdrop backdrop() const override { return Backdrop::Parent; }
    void applyState() override;
    void callback(Fl_Widget*) override;
};

class FltkButton final : public Fl_Button, public FltkBinding {
  public:
    FltkButton();
    Fl_Widget& widget() override { return *this; }
    void applyCaption() override;
    void callback(Fl_Widget*) override;
};

class FltkTrackBar final : public Fl_Slider, public FltkBinding {
  public:
    FltkTrackBar();
    int handle(int event) override;
    int tickFrequency = 1;
    Fl_Widget& widget() override { return *this; }
    Backdrop backdrop() const override { return Backdrop::Parent; }
    void applyCaption() override {}
    void applyState() override;
    void callback(Fl_Widget*) override;

  protected:
    void draw() override;
};

class FltkImage final : public Fl_Box, public FltkBinding {
  public:
    FltkImage();
    ~FltkImage() override;
    void setPicture(const Picture& picture);
    bool centered = false;
    Fl_Widget& widget() override { return *this; }
    Backdrop backdrop() const override { return Backdrop::Parent; }
    void applyCaption() override {}
    void applyColor(Fl_Color background) override;
    void applyState() override;

  protected:
    void draw() override;

  private:
    std::vector<unsigned char> pixels_;
    std::unique_ptr<Fl_RGB_Image> picture_;
};

class FltkShape final : public Fl_Box, public FltkBinding {
  public:
    FltkShape();
    Fl_Widget& widget() override { return *this; }
    void applyCaption() override {}

  protected:
    void draw() override;
};

// A chart: panels, lines, bands and marks drawn from the model with FLTK's
// drawing calls where ChartLayout puts them; pointer motion goes to the model.
class FltkChart final : public Fl_Widget, public FltkBinding {
  public:
    FltkChart();
    Fl_Widget& widget() override { return *this; }
    Backdrop backdrop() const override { return Backdrop::Window; }
    void applyCaption() override {}
    void applyFont(Fl_Font face, int size, Fl_Color color) override;
    void applyState() override { redraw(); }
    int handle(int event) override;

  protected:
    void draw() override;

  private:
    Fl_Font face_ = FL_HELVETICA;
    int size_ = 11;
};

// ---- text entry ----------------------------------------------------------------

// An edit: typed characters, the editing keys and pasted text go to the
// model (whose filters may drop characters) and the widget then shows the
// model's text and selection. Base is Fl_Input, or Fl_Int_Input for a
// digits-only edit.
template <class Base>
class FltkEdit final : public Base, public FltkBinding {
  public:
    FltkEdit();
    int handle(int event) override;
    Fl_Widget& widget() override { return *this; }
    bool shows(const Control& control) const override;
    Backdrop backdrop() const override { return Backdrop::Window; }
    void applyCaption() override;
    void applyFont(Fl_Font face, int size, Fl_Color color) override;
    void applyState() override { applyCaption(); }
};

// A password edit: shows the model's password character once per
// character of its text; the text itself stays in the model. Keys and paste
// reach the model as in any edit, at the same character positions; nothing
// is copied, cut or undone.
class FltkSecretEdit final : public Fl_Input, public FltkBinding {
  public:
    FltkSecretEdit();
    int handle(int event) override;
    Fl_Widget& widget() override { return *this; }
    bool shows(const Control& control) const override;
    Backdrop backdrop() const override { return Backdrop::Window; }
    void applyCaption() override;
    void applyFont(Fl_Font face, int size, Fl_Color color) override;
    void applyState() override { applyCaption(); }
};

class FltkComboBox final : public Fl_Input_Choice, public FltkBinding {
  public:
    FltkComboBox();
    int handle(int event) override;
    std::vector<std::string> items;  // what the menu shows
    Fl_Widget& widget() override { return *this; }
    Backdrop backdrop() const override { return Backdrop::Window; }
    // The caption is the typed text and comes with the items and the index.
    void applyCaption() override { applyState(); }
    void applyFont(Fl_Font face, int size, Fl_Color color) override;
    void applyColor(Fl_Color background) override;
    void applyState() override;
    void callback(Fl_Widget* which) override;

  private:
    void applyText();
};

// ---- grid ----------------------------------------------------------------------

class FltkGrid final : public Fl_Table, public FltkBinding {
  public:
    FltkGrid();
    Fl_Font face = FL_HELVETICA;
    int size = 11;
    Fl_Color textColor = FL_BLACK;
    Fl_Color cellColor = FL_WHITE;
    int fixedCols = 1;
    int fixedRows = 1;
    Fl_Widget& widget() override { return *this; }
    Backdrop backdrop() const override { return Backdrop::Window; }
    void applyCaption() override {}
    void applyFont(Fl_Font face, int size, Fl_Color color) override;
    void applyColor(Fl_Color background) override;
    void afterBounds() override;
    void applyState() override;
    void callback(Fl_Widget*) override;

  protected:
    void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;
};

// The event handling of both edits; widgetHandle is the widget class's own.
int editHandle(Fl_Input& input, FltkBinding& binding, int event,
               const std::function<int(int)>& widgetHandle);

namespace fltkui {
// Prepares a new widget of ours: plain labels, callback to its binding.
void prepare(Fl_Widget& widget, FltkBinding& binding);
// True when input to the widget is held back by a modal window.
bool blocked(const FltkLink& link, int event);
// Tab and Shift+Tab move the focus in the form's Tab order, not FLTK's
// order of widgets: true when the event was that key and the focus moved.
bool tabKey(const FltkLink& link, int event);
}  // namespace fltkui

}  // namespace qmv::platform
