// The FLTK widgets that show the controls, and the backend's conversions.
#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/app/Application.h"
#include "platform/debug/DebugOutput.h"
#include "platform/ui/fltk/FltkInternal.h"

namespace qmv::platform {

namespace fltkui {

Fl_Color toFl(Color color) {
    return fl_rgb_color(color.r, color.g, color.b);
}

// The face is chosen by searching the lower-cased name, fixed-width first. "DejaVu Sans Mono"
// contains "mono" and becomes Courier. "serif" counts only at the very start, so "MS Sans Serif"
// stays Helvetica, as does an unknown or empty name.
Fl_Font fontFace(const Font& font) {
    std::string name = font.name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Fl_Font face = FL_HELVETICA;
    if (name.find("courier") != std::string::npos || name.find("mono") != std::string::npos) {
        face = FL_COURIER;
    } else if (name.find("times") != std::string::npos || name.find("serif") == 0) {
        face = FL_TIMES;
    }
    // FLTK numbers the bold variant of each built-in family directly after the regular one, so
    // adding FL_BOLD works for all three faces.
    return font.bold ? face + FL_BOLD : face;
}

int fontPixels(const Font& font) {
    // A font height of zero or less still gives FLTK a size of one pixel.
    return std::max(1, font.heightPixels());
}

// Turns a caption into the text to show: "&File" gives "File" and "Save && Exit" gives "Save &
// Exit". A single '&' at the end is dropped.
std::string stripAccelerators(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out.push_back('&');
                // Skips the second '&' of the pair, which would otherwise be read as the marker of
                // the next character.
                ++i;
            }
            continue;
        }
        out.push_back(caption[i]);
    }
    return out;
}

// Returns the lower-cased byte after the first single '&', or 0 when there is none: "&File" gives
// 'f', and "A&&B&x" gives 'x' because the doubled pair is stepped over. The loop stops one short
// of the end, so a trailing '&' never reads past the caption.
char acceleratorKey(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

// Fl_Menu_::add() takes '/' as a submenu separator, '_' at the start as a divider and '\' as its
// escape. Each gets a backslash, so "I/O" stays one item instead of an "I" menu holding "O". '&'
// is left in for FLTK to treat as the shortcut mark.
std::string menuLabel(const std::string& caption) {
    std::string out;
    for (char c : caption) {
        if (c == '/' || c == '\\' || c == '_') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

namespace {

void drawPlainLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    fl_font(label->font, label->size);
    fl_color(static_cast<Fl_Color>(label->color));
    // The final 0 turns off FLTK's '@' symbols, so a caption containing '@' is shown as written.
    fl_draw(label->value, x, y, w, h, align, label->image, 0);
}

void measurePlainLabel(const Fl_Label* label, int& w, int& h) {
    fl_font(label->font, label->size);
    // Must use the same font and the same symbol setting as drawPlainLabel, or the measured size
    // would not match the drawn text.
    fl_measure(label->value, w, h, 0);
}

}  // namespace

// The label type is registered with FLTK on the first call and the static keeps the result, so
// later calls only return it.
Fl_Labeltype plainLabel() {
    static const Fl_Labeltype type = [] {
        const auto t = static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE);
        Fl::set_labeltype(t, drawPlainLabel, measurePlainLabel);
        return t;
    }();
    return type;
}

// With an Application, its handleEvent runs the handler. Without one, a std::exception is caught
// and logged here, so that it does not unwind through FLTK's event code, from which handlers are
// called.
void runHandler(const std::function<void()>& handler) {
    if (Application::exists()) {
        Application::current().handleEvent(handler);
        return;
    }
    try {
        handler();
    } catch (const std::exception& error) {
        outputDebugString(std::string("QMV fltk: handler failed: ") + error.what());
    }
}

namespace {
// In seconds, as FLTK timeouts take it: one tick about every 10 ms.
constexpr double kPumpPeriod = 0.01;
}

// Meant to live on the stack around a call in which FLTK runs a loop of its own. The timeout holds
// a pointer to this object, so the destructor has to remove it before the object goes away.
LoopPump::LoopPump(FltkEventSource& events) : events_(events) {
    Fl::add_timeout(kPumpPeriod, &LoopPump::tick, this);
}

LoopPump::~LoopPump() {
    Fl::remove_timeout(&LoopPump::tick, this);
}

void LoopPump::tick(void* self) {
    auto* pump = static_cast<LoopPump*>(self);
    if (Application::exists()) {
        // The earlier value is put back rather than plain false: processing messages can lead to
        // another pump inside this one, and the inner one must leave the flag as the outer one set
        // it.
        const bool saved = pump->events_.passive;
        pump->events_.passive = true;
        Application::current().processMessages();
        pump->events_.passive = saved;
    }
    // FLTK timeouts fire once, so each tick orders the next, even when there is no Application
    // yet.
    Fl::repeat_timeout(kPumpPeriod, &LoopPump::tick, self);
}

}  // namespace fltkui

using namespace fltkui;

namespace {

void widgetCallback(Fl_Widget* widget, void* data) {
    // The data pointer must have been stored as an FltkBinding*, as prepare() does; a void* made
    // from the widget pointer could hold a different address, because the binding is a second base
    // class.
    auto* binding = static_cast<FltkBinding*>(data);
    if (binding != nullptr && binding->peer != nullptr)
        binding->peer->widgetCallback(*binding, widget);
}

// Prepares a new widget of ours: plain labels, callback to the peer.
void prepare(Fl_Widget& widget, FltkBinding& binding) {
    widget.labeltype(plainLabel());
    widget.callback(widgetCallback, &binding);
}

// Focus, enter, leave, move and show events are not listed, so a widget still gets them while its
// input is blocked.
bool isUserInput(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_KEYBOARD:
        case FL_KEYUP:
        case FL_SHORTCUT:
        case FL_MOUSEWHEEL:
        case FL_PASTE:
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_RELEASE:
            return true;
        default:
            return false;
    }
}

// A binding without a peer is never blocked.
bool blocked(const FltkBinding& binding, int event) {
    return isUserInput(event) && binding.peer != nullptr && binding.peer->inputBlocked();
}

}  // namespace

// ---- window and menu bar ---------------------------------------------------

FltkFormWindow::FltkFormWindow(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
    // FLTK's group constructor makes the new group current. Without end(), widgets created
    // afterwards would become its children unasked.
    end();
    // With no resizable child, FLTK leaves the children's positions and sizes alone when the
    // window changes size.
    resizable(nullptr);
    labeltype(plainLabel());
    user_data(static_cast<FltkBinding*>(this));
    // Replaces FLTK's default window callback, which would hide the window. Here a close is only
    // passed to the peer as a request, and nothing happens without a peer.
    callback(
        [](Fl_Widget*, void* data) {
            auto* binding = static_cast<FltkBinding*>(data);
            if (binding->peer != nullptr) binding->peer->closeRequested();
        },
        static_cast<FltkBinding*>(this));
}

// A blocked event mostly returns 1, which tells FLTK it was used up. Key releases and shortcuts
// return 0, so FLTK may go on offering them elsewhere.
int FltkFormWindow::handle(int event) {
    // A modal window opened later owns the input, as on the original system.
    if (blocked(*this, event)) return event == FL_KEYUP || event == FL_SHORTCUT ? 0 : 1;
    return Fl_Double_Window::handle(event);
}

FltkMenuBar::FltkMenuBar(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {
    box(FL_FLAT_BOX);
    down_box(FL_FLAT_BOX);
    textsize(12);
    user_data(static_cast<FltkBinding*>(this));
}

// Rebuilds the items only when the model's menu has changed. The signature joins each caption with
// one byte for visible and one for enabled: a visible, disabled "File" gives "File\1\2". Changing
// any of these gives a new signature.
void FltkMenuBar::refresh() {
    if (peer == nullptr) return;
    const MainMenu* menu = peer->form().menu;
    std::string signature;
    if (menu != nullptr) {
        for (const MenuItem* item : menu->items) {
            signature += item->caption;
            signature += item->visible ? '\1' : '\2';
            signature += item->enabled ? '\1' : '\2';
        }
    }
    // The size check keeps an empty bar from being taken as up to date, since an empty signature
    // also matches the initial one.
    if (signature == signature_ && size() > 0) return;
    signature_ = signature;
    clear();
    if (menu == nullptr) return;
    for (MenuItem* item : menu->items) {
        if (!item->visible) continue;
        // The MenuItem goes along as the callback's data, so a choice is reported by item and not
        // by position, which would be off once invisible items are skipped.
        add(
            menuLabel(item->caption).c_str(), 0,
            [](Fl_Widget* w, void* data) {
                auto* bar = static_cast<FltkMenuBar*>(w);
                if (bar->peer != nullptr) bar->peer->menuItemChosen(static_cast<MenuItem*>(data));
            },
            item, item->enabled ? 0 : FL_MENU_INACTIVE);
    }
}

void FltkMenuBar::draw() {
    // Refreshing here lets a change in the model's menu appear with the next redraw.
    refresh();
    Fl_Menu_Bar::draw();
}

int FltkMenuBar::handle(int event) {
    if (blocked(*this, event)) return 1;
    if (event == FL_PUSH || event == FL_SHORTCUT || event == FL_KEYBOARD) {
        // Brings the items up to date before FLTK looks one up for the click or key.
        refresh();
        if (peer != nullptr && peer->backend() != nullptr) {
            // An open menu runs FLTK's own loop inside handle(). The pump keeps the program's
            // messages going until that call returns.
            LoopPump pump(peer->backend()->fltkEvents());
            return Fl_Menu_Bar::handle(event);
        }
    }
    return Fl_Menu_Bar::handle(event);
}

// ---- containers --------------------------------------------------------------

FltkGroupBox::FltkGroupBox() : Fl_Group(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    clip_children(1);  // children end at the box, as on the original
    box(FL_FLAT_BOX);
    // The caption is drawn by draw() on the frame, never outside.
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    // The object is passed twice because it is both the widget and its binding.
    prepare(*this, *this);
}

void FltkGroupBox::draw() {
    // When only a child needs redrawing, the background, frame and caption are left as they are.
    if ((damage() & ~FL_DAMAGE_CHILD) != 0) {
        const Fl_Color bg = color();
        fl_rectf(x(), y(), w(), h(), bg);
        fl_font(labelfont(), labelsize());
        const int textHeight = fl_height();
        // The frame's top edge runs through the middle of the caption: with a text height of 14 it
        // starts 7 pixels below y(), and the frame is made 7 pixels shorter to end at the box's
        // bottom.
        const int frameTop = y() + textHeight / 2;
        fl_draw_box(FL_ENGRAVED_FRAME, x(), frameTop, w(), h() - (frameTop - y()), bg);
        const char* text = label();
        if (text != nullptr && *text != '\0') {
            int tw = 0;
            int th = 0;
            fl_measure(text, tw, th, 0);
            // Clears a gap in the frame line, 2 pixels wider than the text on both sides: a
            // 40-pixel caption clears 6 to 50 and is drawn from 8 to 48.
            fl_rectf(x() + 6, y(), tw + 4, textHeight, bg);
            fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
            fl_draw(text, x() + 8, y(), tw, textHeight,
                    FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE, nullptr, 0);
        }
    }
    draw_children();
}

FltkPanel::FltkPanel() : Fl_Group(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    clip_children(1);  // children end at the box, as on the original
    box(FL_THIN_UP_BOX);
    align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    prepare(*this, *this);
}

FltkTabs::FltkTabs() : Fl_Tabs(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    box(FL_THIN_UP_BOX);
    prepare(*this, *this);
    when(FL_WHEN_CHANGED);
}

int FltkTabs::handle(int event) {
    if (blocked(*this, event)) return 1;
    return Fl_Tabs::handle(event);
}

FltkTabSheet::FltkTabSheet() : Fl_Group(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    clip_children(1);  // children end at the box, as on the original
    box(FL_NO_BOX);
    prepare(*this, *this);
}

// ---- simple controls -------------------------------------------------------

FltkLabel::FltkLabel() : Fl_Box(0, 0, 0, 0) {
    box(FL_FLAT_BOX);
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    prepare(*this, *this);
}

void FltkLabel::draw() {
    draw_box();
    // No inset: the text starts at the label's left edge, as on the original.
    draw_label(x(), y(), w(), h(), align());
}

// A click is reported on release, a double click on the second push. A double click therefore
// gives the model one single click, then the double click, and the release that follows is
// swallowed.
int FltkLabel::handle(int event) {
    if (event != FL_PUSH && event != FL_RELEASE) return Fl_Box::handle(event);
    if (blocked(*this, event)) return 1;
    const Label* model = live<Label>();
    // A label with no click handler behaves like a plain box and does not claim the mouse.
    if (model == nullptr || (!model->onClick && !model->onDblClick)) return Fl_Box::handle(event);
    if (event == FL_PUSH) {
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        if (Fl::event_clicks() > 0) {
            // Set before the peer is called, so it already holds if the release arrives while the
            // handler is still running.
            swallowRelease_ = true;
            // Resets FLTK's count, so a third quick push starts a new click instead of a second
            // double click.
            Fl::event_clicks(0);
            peer->labelClicked(*this, true);
        }
        return 1;
    }
    if (swallowRelease_) {
        swallowRelease_ = false;
        return 1;
    }
    // Letting go outside the label cancels the click.
    if (Fl::event_button() == FL_LEFT_MOUSE && Fl::event_inside(this) && peer != nullptr) {
        peer->labelClicked(*this, false);
    }
    return 1;
}

FltkCheckBox::FltkCheckBox() : Fl_Check_Button(0, 0, 0, 0) {
    box(FL_FLAT_BOX);
    // Without this flag FLTK neither underlines the letter after an '&' in the label nor reacts to
    // it as an Alt shortcut.
    clear_flag(SHORTCUT_LABEL);
    prepare(*this, *this);
}

FltkButton::FltkButton() : Fl_Button(0, 0, 0, 0) {
    box(FL_UP_BOX);
    down_box(FL_DOWN_BOX);
    clear_flag(SHORTCUT_LABEL);
    prepare(*this, *this);
}

template <class Base>
FltkEdit<Base>::FltkEdit() : Base(0, 0, 0, 0) {
    this->box(FL_DOWN_BOX);
    // The widget's callback stays silent; edits reach the model from handle(), through typed() and
    // editedInWidget().
    this->when(FL_WHEN_NEVER);
    prepare(*this, *this);
}

template <class Base>
int FltkEdit<Base>::handle(int event) {
    // Past this check, Backspace and printable text go to the peer without the base widget seeing
    // them. Other keys, paste and shortcuts are done by the widget, and the text is compared
    // before and after.
    if (blocked(*this, event)) return event == FL_KEYUP || event == FL_SHORTCUT ? 0 : 1;
    if (event == FL_KEYBOARD && peer != nullptr) {
        const int key = Fl::event_key();
        const char* text = Fl::event_text();
        const int length = Fl::event_length();
        const bool modified = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0;
        if (key == FL_BackSpace && !modified) {
            peer->typed(*this, '\b');
            return 1;
        }
        // Shift does not count as a modifier here, so capitals pass. The unsigned cast lets UTF-8
        // bytes from 128 up through where char is signed: "é" arrives as two bytes and makes two
        // typed() calls.
        const bool printable = length > 0 && text != nullptr && !modified &&
                               static_cast<unsigned char>(text[0]) >= 32 && text[0] != 127;
        if (printable) {
            // Each byte of what was typed is one key for the model.
            const std::string typedText(text, static_cast<size_t>(length));
            for (char c : typedText) {
                // Tested for each byte, because handling the one before may have cut the link to
                // the peer.
                if (peer == nullptr) break;
                peer->typed(*this, c);
            }
            return 1;
        }
    }
    if (event != FL_KEYBOARD && event != FL_PASTE && event != FL_SHORTCUT)
        return Base::handle(event);
    // Editing the model has no key for (paste, cut, delete): the widget does
    // it and the model takes the result.
    const std::string before = this->value();
    const int result = Base::handle(event);
    // Keys that only move the cursor leave the text equal and are not reported.
    if (peer != nullptr && before != this->value()) peer->editedInWidget(*this, this->value());
    return result;
}

// The member definitions are in this source file, so a base used elsewhere needs its instantiation
// here to link.
template class FltkEdit<Fl_Input>;
template class FltkEdit<Fl_Secret_Input>;
template class FltkEdit<Fl_Int_Input>;

FltkComboBox::FltkComboBox() : Fl_Input_Choice(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    user_data(static_cast<FltkBinding*>(this));
    labeltype(plainLabel());
    // The menu button and the text field get separate callbacks. Both end in the peer's
    // widgetCallback, whose second argument tells a choice from the list apart from typing.
    menubutton()->callback(
        [](Fl_Widget*, void* data) {
            auto* combo = static_cast<FltkComboBox*>(data);
            if (combo->peer != nullptr) combo->peer->widgetCallback(*combo, combo->menubutton());
        },
        this);
    input()->when(FL_WHEN_CHANGED);
    input()->callback(
        [](Fl_Widget*, void* data) {
            auto* combo = static_cast<FltkComboBox*>(data);
            if (combo->peer != nullptr) combo->peer->widgetCallback(*combo, combo->input());
        },
        this);
}

int FltkComboBox::handle(int event) {
    if (blocked(*this, event)) return event == FL_KEYUP || event == FL_SHORTCUT ? 0 : 1;
    if (event == FL_PUSH && peer != nullptr && peer->backend() != nullptr) {
        // The drop-down runs FLTK's own loop: keep the timers going.
        LoopPump pump(peer->backend()->fltkEvents());
        return Fl_Input_Choice::handle(event);
    }
    return Fl_Input_Choice::handle(event);
}

// ---- grid ------------------------------------------------------------------

FltkGrid::FltkGrid() : Fl_Table(0, 0, 0, 0) {
    end();
    box(FL_DOWN_FRAME);
    // FLTK's own headers stay off; draw_cell paints the fixed rows and columns as ordinary cells
    // with a raised look.
    col_header(0);
    row_header(0);
    col_resize(0);
    row_resize(0);
    prepare(*this, *this);
}

void FltkGrid::draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) {
    if (context == CONTEXT_STARTPAGE) {
        fl_font(face, size);
        return;
    }
    if (context != CONTEXT_CELL) return;
    const StringGrid* grid = live<StringGrid>();
    // With no live model there is nothing to read, so the cell is left undrawn and the peer is
    // asked to reconcile.
    if (grid == nullptr) {
        if (peer != nullptr) peer->scheduleReconcile();
        return;
    }
    // With one fixed row and one fixed column, (0, 3) and (2, 0) are headings and (1, 1) is the
    // first data cell. Headings are never shown as selected.
    const bool fixed = row < fixedRows || col < fixedCols;
    const bool selected = !fixed && row == grid->selectedRow && col == grid->selectedCol;
    // Must be matched by the fl_pop_clip() at the end, so no return may be added in between.
    fl_push_clip(x, y, w, h);
    if (fixed) {
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, toFl(colors::BtnFace));
    } else {
        fl_rectf(x, y, w, h, selected ? toFl(colors::Navy) : cellColor);
        fl_color(FL_GRAY);
        // Only the bottom and right edges are drawn, so neighbouring cells share a single line.
        fl_xyline(x, y + h - 1, x + w - 1);
        fl_yxline(x + w - 1, y, y + h - 1);
    }
    fl_font(face, size);
    fl_color(selected ? FL_WHITE : textColor);
    // The model's cell() takes the column first, the reverse of this method's row and column.
    fl_draw(grid->cell(col, row).c_str(), x + 2, y + 2, w - 4, h - 4,
            FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_CLIP, nullptr, 0);
    fl_pop_clip();
}

// ---- track bar ---------------------------------------------------------------

FltkTrackBar::FltkTrackBar() : Fl_Slider(0, 0, 0, 0) {
    type(FL_HOR_NICE_SLIDER);
    box(FL_FLAT_BOX);
    // A fraction of the slider's length: 0.08 of 200 pixels is a 16-pixel thumb.
    slider_size(0.08);
    step(1);
    when(FL_WHEN_CHANGED);
    prepare(*this, *this);
}

void FltkTrackBar::draw() {
    // The ticks get at most 8 pixels and never more than a third of the height: 30 pixels split
    // into 22 for the slider and 8 for ticks, 15 into 10 and 5.
    const int tickZone = std::min(8, h() / 3);
    const int sliderH = h() - tickZone;
    if ((damage() & FL_DAMAGE_ALL) != 0) fl_rectf(x(), y(), w(), h(), color());
    Fl_Slider::draw(x(), y(), w(), sliderH);
    // Ticks under the thumb's travel, every tickFrequency positions.
    const double lo = minimum();
    const double hi = maximum();
    // Also guards the code below: a tick step of zero would never end the loop, and an empty range
    // would divide by zero.
    if (tickFrequency <= 0 || hi <= lo) return;
    int thumb = static_cast<int>(slider_size() * w() + .5);
    // Repeats the smallest thumb Fl_Slider uses for a nice slider, so the ticks line up with the
    // thumb's centre. With a 22-pixel slider that is 16, so a 100-pixel bar gets 16 and not 8.
    thumb = std::max(thumb, sliderH / 2 + 1 + 4);
    fl_color(active_r() ? FL_DARK3 : fl_inactive(FL_DARK3));
    for (double v = lo; v <= hi + 1e-9; v += tickFrequency) {
        const double fraction = (v - lo) / (hi - lo);
        // Ticks run from half a thumb inside the left edge to half a thumb inside the right. At
        // width 200, thumb 16 and range 0 to 10, the values 0, 5 and 10 land at 8, 100 and 192.
        const int cx = x() + static_cast<int>(fraction * (w() - thumb) + .5) + thumb / 2;
        // The first and last ticks are longer. The last is the final one that fits, not always the
        // maximum: 0 to 10 in steps of 4 ends at 8. The small tolerance absorbs rounding in the
        // sums.
        const bool end = v == lo || v + tickFrequency > hi + 1e-9;
        fl_yxline(cx, y() + sliderH + 1, y() + sliderH + (end ? tickZone - 1 : tickZone / 2 + 1));
    }
}

// ---- image and shape ---------------------------------------------------------

FltkImage::FltkImage() : Fl_Box(0, 0, 0, 0) {
    box(FL_NO_BOX);
    prepare(*this, *this);
}

FltkImage::~FltkImage() {
    // Members are destroyed before the base class, so the widget must drop its pointer to the
    // image first.
    image(nullptr);
}

void FltkImage::setPicture(const Picture& picture) {
    // The order matters: the widget points to the image and the image points into pixels_, so they
    // are let go from the outside in.
    image(nullptr);
    picture_.reset();
    pixels_.clear();
    // An empty picture, or one with fewer pixels than its width times height, leaves the widget
    // without an image, since FLTK would read past the end of the data.
    if (picture.empty() || picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() <
            static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
        return;
    }
    pixels_.reserve(picture.rgba.size() * 4);
    for (uint32_t p : picture.rgba) {
        // Splits each pixel from the top byte down into the red, green, blue, alpha order FLTK
        // expects at depth 4: 0x11223344 becomes 11, 22, 33, 44 on any byte order.
        pixels_.push_back(static_cast<unsigned char>(p >> 24));
        pixels_.push_back(static_cast<unsigned char>(p >> 16));
        pixels_.push_back(static_cast<unsigned char>(p >> 8));
        pixels_.push_back(static_cast<unsigned char>(p));
    }
    // Fl_RGB_Image does not copy the bytes, so pixels_ must stay unchanged for as long as picture_
    // exists.
    picture_ = std::make_unique<Fl_RGB_Image>(pixels_.data(), picture.width, picture.height, 4);
    image(picture_.get());
}

void FltkImage::draw() {
    draw_box();
    if (!picture_) return;
    int px = x();
    int py = y();
    if (centered) {
        // Negative for a picture wider than the box: 140 pixels in 100 start 20 to the left, and
        // the clip below cuts both sides evenly.
        px += (w() - picture_->w()) / 2;
        py += (h() - picture_->h()) / 2;
    }
    fl_push_clip(x(), y(), w(), h());
    picture_->draw(px, py);
    fl_pop_clip();
}

FltkShape::FltkShape() : Fl_Box(0, 0, 0, 0) {
    box(FL_NO_BOX);
    prepare(*this, *this);
}

void FltkShape::draw() {
    const Shape* shape = live<Shape>();
    // Colours are read from the model at each draw; when it is gone, nothing is painted and the
    // peer is asked to reconcile.
    if (shape == nullptr) {
        if (peer != nullptr) peer->scheduleReconcile();
        return;
    }
    fl_rectf(x(), y(), w(), h(), toFl(shape->brushColor));
    fl_color(toFl(shape->penColor));
    // Drawn after the fill, which covers the same rectangle and would hide the outline.
    fl_rect(x(), y(), w(), h());
}

}  // namespace qmv::platform
