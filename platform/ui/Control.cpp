#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Form.h"

namespace qmv::platform {

namespace {
constexpr char kBackspace = 8;
}

Control::Control(Component* owner, std::string name, std::string className)
    : Component(owner, std::move(name), std::move(className)) {}

Control::~Control() {
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    for (Control* child : children_) child->parent_ = nullptr;
    if (Form* f = form(); f != nullptr && f != this && f->focusedControl() == this) {
        f->setFocusedControl(nullptr);
    }
}

void Control::setParent(Control* parent) {
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
}

void Control::changed(Property property) {
    if (Form* f = form()) f->controlChanged(*this, property);
}

void Control::setCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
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
    if (onClick) onClick(*this);
}

void CheckBox::click() {
    if (enabled()) setChecked(!checked_);
}

void Edit::keyPress(char key) {
    if (!enabled()) return;
    if (onKeyPress) onKeyPress(*this, key);
    if (key == 0) return;
    if (digitsOnly && key != kBackspace && (key < '0' || key > '9')) return;
    std::string t = text();
    if (key == kBackspace) {
        if (!t.empty()) t.pop_back();
    } else {
        t.push_back(key);
    }
    setText(t);
}

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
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
    itemIndex_ = index;
    setText(index >= 0 ? items_[index] : std::string());
    changed(Property::State);
}

void ComboBox::setTypedText(const std::string& text) {
    auto it = std::find(items_.begin(), items_.end(), text);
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
    static const std::string empty;
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return empty;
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
