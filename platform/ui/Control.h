// Visual controls. Each keeps its state in the model; a form's peer (the
// window-system backend) is told what changed and mirrors it.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace qmv::platform {

class Control : public Component {
  public:
    Control(Component* owner, std::string name, std::string className);
    ~Control() override;

    // Visual parent (group box, tab sheet or form); null for a form.
    Control* parent() const { return parent_; }
    void setParent(Control* parent);
    const std::vector<Control*>& children() const { return children_; }

    // Caption for labels, buttons, boxes and forms; text for edits.
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);
    const std::string& text() const { return caption_; }
    void setText(const std::string& text) { setCaption(text); }

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    void setFontSize(int points);
    const Color& color() const { return color_; }
    void setColor(Color color);
    bool visible() const { return visible_; }
    virtual void setVisible(bool visible);
    // Visible itself and every parent visible.
    bool showing() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const Rect& bounds() const { return bounds_; }
    void setBounds(Rect bounds);
    const std::string& hint() const { return hint_; }
    void setHint(const std::string& hint) { hint_ = hint; }

    // True for controls that carry a font of their own.
    virtual bool hasFont() const { return true; }

    std::function<void(Control&)> onClick;
    std::function<void(Control&)> onDblClick;
    std::function<void(Control&)> onChange;
    // The handler may set the key to 0 to drop it.
    std::function<void(Control&, char& key)> onKeyPress;

    // User input, as the window system delivers it.
    virtual void click();
    void dblClick();
    // A typed character: filtered by onKeyPress, then edits the text.
    virtual void keyPress(char key);

    // Focus is tracked per form; the window system moves it at once.
    void setFocus();
    bool focused() const;
    // Controls that Tab stops at (edits, boxes, buttons, track bars).
    virtual bool tabStop() const { return false; }
    // The children in Tab order: creation order unless the design set it.
    const std::vector<Control*>& tabOrdered() const { return tabList_; }
    int tabOrder() const;
    // Moves the control to that place among its parent's children in Tab order.
    void setTabOrder(int order);

  protected:
    void changed(Property property);
    // The caption (an edit's text) was replaced.
    virtual void captionReplaced() {}
    // The program moved the focus here (not the user's click or Tab).
    virtual void focusEntering() {}

  private:
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    std::vector<Control*> tabList_;
    std::string caption_;
    std::string hint_;
    Font font_;
    Color color_ = colors::BtnFace;
    bool visible_ = true;
    bool enabled_ = true;
    Rect bounds_;
};

enum class Alignment { Left, Right, Center };

// A label's text starts at its top edge, aligned left, right or centred. A
// label of fixed size shows a text too long for it wrapped when the lines
// fit its height, else in a smaller font that fits its width.
class Label : public Control {
  public:
    Label(Component* owner, std::string name) : Control(owner, std::move(name), "TLabel") {}
    bool transparent = false;
    bool autoSize = true;
    Alignment alignment = Alignment::Left;
};

class Button : public Control {
  public:
    Button(Component* owner, std::string name) : Control(owner, std::move(name), "TButton") {}
    bool tabStop() const override { return true; }
};

class CheckBox : public Control {
  public:
    CheckBox(Component* owner, std::string name) : Control(owner, std::move(name), "TCheckBox") {}
    bool tabStop() const override { return true; }
    bool checked() const { return checked_; }
    // Setting the state runs onClick, as the class library does.
    void setChecked(bool checked);
    // A user click toggles the box.
    void click() override;

  private:
    bool checked_ = false;
};

// Keys of an edit that are no characters.
enum class EditKey { Left, Right, Home, End, Delete };

// A one-line edit with a cursor and a selection, as byte offsets into its
// UTF-8 text (always on a character's first byte). The anchor is the end of
// the selection that stays when it is extended; without a selection anchor
// and cursor are the same. Setting the text puts the cursor at its end.
class Edit : public Control {
  public:
    Edit(Component* owner, std::string name) : Control(owner, std::move(name), "TEdit") {}
    char passwordChar = 0;
    bool digitsOnly = false;
    bool rightAligned = false;
    bool tabStop() const override { return true; }

    size_t cursor() const { return cursor_; }
    size_t anchor() const { return anchor_; }
    size_t selStart() const { return std::min(cursor_, anchor_); }
    size_t selLength() const { return cursor_ > anchor_ ? cursor_ - anchor_ : anchor_ - cursor_; }
    std::string selectedText() const { return text().substr(selStart(), selLength()); }
    void select(size_t anchor, size_t cursor);
    void selectAll() { select(0, text().size()); }

    // A typed character: filtered by onKeyPress and digits only, then it
    // replaces the selection or goes in at the cursor; backspace (8) takes
    // the selection or the character before the cursor.
    void keyPress(char key) override;
    // Moves the cursor (extending the selection with extend) or deletes.
    void keyDown(EditKey key, bool extend = false);
    // Pasted text replaces the selection, character by character through
    // the same filters as typing; it ends at the first line break.
    void paste(const std::string& text);
    // Takes the selection out of the text (cut, delete).
    void deleteSelection() { replaceSelection(""); }

  protected:
    void captionReplaced() override;
    // Entered by the program, an edit selects its whole text.
    void focusEntering() override { selectAll(); }

  private:
    // The filters every typed or pasted character passes; false drops it.
    bool accepts(char& key);
    void replaceSelection(const std::string& insert);
    void replace(size_t from, size_t to, const std::string& insert);
    size_t cursor_ = 0;
    size_t anchor_ = 0;
    // Where the cursor goes when the text changes by editing.
    std::optional<size_t> cursorAfterEdit_;
};

class ComboBox : public Control {
  public:
    ComboBox(Component* owner, std::string name) : Control(owner, std::move(name), "TComboBox") {}
    bool tabStop() const override { return true; }
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    void addItem(const std::string& item);
    void clear();
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    // Typing into the box: the index follows the text.
    void setTypedText(const std::string& text);

  private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

class GroupBox : public Control {
  public:
    GroupBox(Component* owner, std::string name) : Control(owner, std::move(name), "TGroupBox") {}
};

class TabSheet : public Control {
  public:
    TabSheet(Component* owner, std::string name) : Control(owner, std::move(name), "TTabSheet") {}
    bool tabVisible() const { return tabVisible_; }
    void setTabVisible(bool visible);

  private:
    bool tabVisible_ = true;
};

class PageControl : public Control {
  public:
    PageControl(Component* owner, std::string name)
        : Control(owner, std::move(name), "TPageControl") {}
    std::vector<TabSheet*> pages() const;
    TabSheet* activePage() const { return activePage_; }
    void setActivePage(TabSheet* page);

  private:
    TabSheet* activePage_ = nullptr;
};

class TrackBar : public Control {
  public:
    TrackBar(Component* owner, std::string name) : Control(owner, std::move(name), "TTrackBar") {}
    int min = 0;
    int max = 10;
    int lineSize = 1;
    int pageSize = 2;
    int frequency = 1;
    int position() const { return position_; }
    void setPosition(int position);
    bool hasFont() const override { return false; }
    bool tabStop() const override { return true; }

  private:
    int position_ = 0;
};

// A picture: an RGBA bitmap of width × height pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgba;  // 0xRRGGBBAA, row by row
    bool empty() const { return rgba.empty(); }
};

class Image : public Control {
  public:
    Image(Component* owner, std::string name) : Control(owner, std::move(name), "TImage") {}
    bool center = false;
    bool transparent = false;
    const Picture& picture() const { return picture_; }
    void setPicture(Picture picture);
    bool hasFont() const override { return false; }

  private:
    Picture picture_;
};

class Shape : public Control {
  public:
    Shape(Component* owner, std::string name) : Control(owner, std::move(name), "TShape") {}
    Color brushColor = colors::White;
    Color penColor = colors::Black;
    bool hasFont() const override { return false; }
};

class StringGrid : public Control {
  public:
    StringGrid(Component* owner, std::string name, int cols, int rows);
    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    const std::string& cell(int col, int row) const;
    void setCell(int col, int row, const std::string& text);
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int defaultColWidth = 64;
    int defaultRowHeight = 24;
    // The highlighted cell; (-1, -1) for none.
    int selectedCol = -1;
    int selectedRow = -1;
    void clearSelection() { selectedCol = selectedRow = -1; }

  private:
    int cols_;
    int rows_;
    std::vector<std::string> cells_;
    std::vector<int> colWidths_;
};

}  // namespace qmv::platform
