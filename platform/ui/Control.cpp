/*
 * Holds the state of the controls and tells the form what changed. Most setters return early on an
 * equal value, else store it and call changed(), which hands the control and the property to its
 * form, if it has one. User input ends in the same setters as program calls. Typing, deleting and
 * pasting in an edit all pass through replace() and setText(), and captionReplaced() then places
 * the cursor. New state is stored before the form or a change handler hears of it.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Form.h"

namespace qmv::platform {

namespace {

constexpr char kBackspace = 8;

bool continuationByte(char c) {
    // In UTF-8, bytes of the form 10xxxxxx continue a character: 0xA9 does, the lead byte 0xC3
    // does not.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first byte of the character at or before offset.
size_t characterStart(const std::string& text, size_t offset) {
    // Offsets past the end become the end, which counts as a character boundary.
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && continuationByte(text[offset])) --offset;
    return offset;
}

size_t nextCharacter(const std::string& text, size_t offset) {
    if (offset >= text.size()) return text.size();
    ++offset;
    while (offset < text.size() && continuationByte(text[offset])) ++offset;
    return offset;
}

size_t previousCharacter(const std::string& text, size_t offset) {
    if (offset == 0) return 0;
    return characterStart(text, offset - 1);
}

}  // namespace

Control::Control(Component* owner, std::string name, std::string className)
    : Component(owner, std::move(name), std::move(className)) {}

Control::~Control() {
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
        std::erase(parent_->tabList_, this);
    }
    // Owned components are destroyed later, in the base destructor, when these lists are gone;
    // without a parent they no longer try to erase themselves there.
    for (Control* child : children_) child->parent_ = nullptr;
    if (Form* f = form(); f != nullptr && f != this && f->focusedControl() == this) {
        f->setFocusedControl(nullptr);
    }
}

void Control::setParent(Control* parent) {
    // Setting the same parent again moves the control to the end of both lists.
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
        std::erase(parent_->tabList_, this);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        parent_->tabList_.push_back(this);
    }
}

int Control::tabOrder() const {
    if (parent_ == nullptr) return -1;
    const auto& list = parent_->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Control::setTabOrder(int order) {
    if (parent_ == nullptr) return;
    auto& list = parent_->tabList_;
    std::erase(list, this);
    // The control is already out of the list, so size() is the last place: in A, B, C, moving A to
    // 1 gives B, A, C.
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

void Control::changed(Property property) {
    if (Form* f = form()) f->controlChanged(*this, property);
}

void Control::setCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    // Runs before the form and onChange hear of the text, so an edit's cursor already fits it.
    captionReplaced();
    changed(Property::Caption);
    if (onChange) onChange(*this);
}

void Control::setFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    changed(Property::Font);
}

void Control::setFontSize(int points) {
    Font f = font_;
    f.size = points;
    setFont(f);
}

void Control::setColor(Color color) {
    if (color == color_) return;
    color_ = color;
    changed(Property::Color);
}

void Control::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    changed(Property::Visible);
}

bool Control::showing() const {
    for (const Control* c = this; c != nullptr; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    changed(Property::Enabled);
}

void Control::setBounds(Rect bounds) {
    if (bounds == bounds_) return;
    bounds_ = bounds;
    changed(Property::Bounds);
}

void Control::click() {
    if (enabled_ && onClick) onClick(*this);
}

void Control::dblClick() {
    if (enabled_ && onDblClick) onDblClick(*this);
}

void Control::keyPress(char key) {
    if (onKeyPress) onKeyPress(*this, key);
}

void Control::setFocus() {
    // An edit selects its text first, so the selection is in place when the form learns of the
    // focus.
    focusEntering();
    if (Form* f = form()) f->setFocusedControl(this);
}

bool Control::focused() const {
    Form* f = const_cast<Control*>(this)->form();
    return f != nullptr && f->focusedControl() == this;
}

void CheckBox::setChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    changed(Property::State);
    // A user's click() comes through here too, so the handler runs once per change, whether
    // program or user made it.
    if (onClick) onClick(*this);
}

void CheckBox::click() {
    if (enabled()) setChecked(!checked_);
}

bool Edit::accepts(char& key) {
    if (onKeyPress) onKeyPress(*this, key);
    // The handler gets the key by reference, so the digit test judges what it left there.
    if (key == 0) return false;
    return !digitsOnly || key == kBackspace || (key >= '0' && key <= '9');
}

void Edit::keyPress(char key) {
    if (!enabled() || !accepts(key)) return;
    if (key != kBackspace) {
        replaceSelection(std::string(1, key));
    } else if (selLength() > 0) {
        deleteSelection();
    } else {
        // With bytes 61 C3 A9 and the cursor at 3, previousCharacter gives 1 and both bytes of the
        // last character go. At 0 the range is empty.
        replace(previousCharacter(text(), cursor_), cursor_, "");
    }
}

void Edit::keyDown(EditKey key, bool extend) {
    if (!enabled()) return;
    const std::string& t = text();
    size_t to = cursor_;
    switch (key) {
        case EditKey::Left:
            // Without extending, a selection collapses to its start.
            to = !extend && selLength() > 0 ? selStart() : previousCharacter(t, cursor_);
            break;
        case EditKey::Right:
            to = !extend && selLength() > 0 ? selStart() + selLength() : nextCharacter(t, cursor_);
            break;
        case EditKey::Home:
            to = 0;
            break;
        case EditKey::End:
            to = t.size();
            break;
        case EditKey::Delete:
            if (selLength() > 0) {
                deleteSelection();
            } else {
                replace(cursor_, nextCharacter(t, cursor_), "");
            }
            return;
    }
    // Extending keeps the anchor; otherwise both ends move to the target and the selection
    // vanishes.
    select(extend ? anchor_ : to, to);
}

void Edit::paste(const std::string& pasted) {
    if (!enabled()) return;
    std::string kept;
    for (char key : pasted) {
        if (key == '\n' || key == '\r') break;
        // The cast keeps UTF-8 bytes from 0x80 up from looking negative, and so below a space,
        // where char is signed.
        if (static_cast<unsigned char>(key) < ' ' || key == 127) continue;
        // A handler may turn a key into backspace, which must not land in the text.
        if (accepts(key) && key != kBackspace) kept.push_back(key);
    }
    replaceSelection(kept);
}

void Edit::select(size_t anchor, size_t cursor) {
    anchor = characterStart(text(), anchor);
    cursor = characterStart(text(), cursor);
    if (anchor == anchor_ && cursor == cursor_) return;
    anchor_ = anchor;
    cursor_ = cursor;
    changed(Property::State);
}

void Edit::replaceSelection(const std::string& insert) {
    replace(selStart(), selStart() + selLength(), insert);
}

void Edit::replace(size_t from, size_t to, const std::string& insert) {
    std::string t = text();
    t.replace(from, to - from, insert);
    // Set before setText because captionReplaced uses it up during that call. When the new text
    // equals the old, setText returns early and the value is still there, so the cursor is moved
    // afterwards: typing a over the selected a of abc leaves it at 1.
    cursorAfterEdit_ = from + insert.size();
    setText(t);
    if (cursorAfterEdit_) select(*cursorAfterEdit_, *cursorAfterEdit_);  // text unchanged
    cursorAfterEdit_.reset();
}

void Edit::captionReplaced() {
    const size_t at = std::min(cursorAfterEdit_.value_or(text().size()), text().size());
    cursorAfterEdit_.reset();
    anchor_ = cursor_ = characterStart(text(), at);
}

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The displayed text is left alone; only its link to an item is dropped.
    itemIndex_ = -1;
    changed(Property::State);
}

void ComboBox::addItem(const std::string& item) {
    items_.push_back(item);
    changed(Property::State);
}

void ComboBox::clear() {
    items_.clear();
    itemIndex_ = -1;
    setText("");
    changed(Property::State);
}

void ComboBox::setItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    // Stored before setText, whose onChange handler may read the index. An out-of-range index acts
    // like -1 and empties the text.
    itemIndex_ = index;
    setText(index >= 0 ? items_[index] : std::string());
    changed(Property::State);
}

void ComboBox::setTypedText(const std::string& text) {
    auto it = std::find(items_.begin(), items_.end(), text);
    // With duplicate items the first match wins; text matching none gives -1.
    itemIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    setText(text);
    changed(Property::State);
}

void TabSheet::setTabVisible(bool visible) {
    if (visible == tabVisible_) return;
    tabVisible_ = visible;
    changed(Property::Visible);
}

std::vector<TabSheet*> PageControl::pages() const {
    std::vector<TabSheet*> result;
    for (Control* c : children()) {
        if (auto* page = dynamic_cast<TabSheet*>(c)) result.push_back(page);
    }
    return result;
}

void PageControl::setActivePage(TabSheet* page) {
    if (page == activePage_) return;
    activePage_ = page;
    changed(Property::State);
}

void TrackBar::setPosition(int position) {
    // Needs min <= max, as std::clamp does. Changing those fields leaves position_ alone until the
    // next call.
    position = std::clamp(position, min, max);
    if (position == position_) return;
    position_ = position;
    changed(Property::State);
    if (onChange) onChange(*this);
}

void Image::setPicture(Picture picture) {
    picture_ = std::move(picture);
    changed(Property::State);
}

StringGrid::StringGrid(Component* owner, std::string name, int cols, int rows)
    : Control(owner, std::move(name), "TStringGrid"),
      cols_(cols),
      rows_(rows),
      cells_(static_cast<size_t>(cols * rows)),
      colWidths_(static_cast<size_t>(cols), 64) {}

const std::string& StringGrid::cell(int col, int row) const {
    // Static, so the reference returned for a cell outside the grid stays valid.
    static const std::string empty;
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return empty;
    // Cells lie row by row: with 5 columns, column 2 of row 3 is at 17.
    return cells_[static_cast<size_t>(row * cols_ + col)];
}

void StringGrid::setCell(int col, int row, const std::string& text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    cells_[static_cast<size_t>(row * cols_ + col)] = text;
    changed(Property::State);
}

int StringGrid::colWidth(int col) const {
    return col >= 0 && col < cols_ ? colWidths_[static_cast<size_t>(col)] : 0;
}

void StringGrid::setColWidth(int col, int width) {
    if (col < 0 || col >= cols_) return;
    colWidths_[static_cast<size_t>(col)] = width;
    changed(Property::Bounds);
}

}  // namespace qmv::platform
