// Controls that hold no others: labels, check boxes, buttons, track bars,
// images and shapes.
#include <algorithm>

#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

using namespace fltkui;

// ---- label -----------------------------------------------------------------------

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

// A press that returns 1 makes FLTK send its release here too, and the click is reported on that
// release. A double click therefore runs as press, release (click), press (double click), release
// (swallowed): the model gets one click and one double click, not a second click.
int FltkLabel::handle(int event) {
    if (event != FL_PUSH && event != FL_RELEASE) return Fl_Box::handle(event);
    if (blocked(*this, event)) return 1;
    const Label* model = live<Label>();
    if (model == nullptr || (!model->onClick && !model->onDblClick)) return Fl_Box::handle(event);
    if (event == FL_PUSH) {
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        if (Fl::event_clicks() > 0) {
            swallowRelease_ = true;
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

void FltkLabel::applyCaption() {
    FltkBinding::applyCaption();
    if (static_cast<const Label&>(*control).autoSize) peer->applyBounds(*this);
    fitText();
}

void FltkLabel::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    // fitText() may shrink the widget's labelsize, so the model's size is kept apart as its
    // starting point; otherwise a shrunk label could not grow back when its text gets shorter.
    designSize_ = size;
    if (static_cast<const Label&>(*control).autoSize) peer->applyBounds(*this);
    fitText();
}

// Fits the text of a fixed-size label in three steps: one line if it is narrow enough, else
// wrapped if the wrapped height fits, else one line in a smaller font. A 100 by 15 label with text
// 130 wide at size 12 that wraps to 30 high shrinks pixel by pixel, to about size 9, or stops at
// kMinTextSize even if still too wide.
void FltkLabel::fitText() {
    const auto& model = static_cast<const Label&>(*control);
    Fl_Align placed = FL_ALIGN_TOP | FL_ALIGN_INSIDE;
    if (model.alignment == Alignment::Left) placed |= FL_ALIGN_LEFT;
    if (model.alignment == Alignment::Right) placed |= FL_ALIGN_RIGHT;
    int size = designSize_;
    const char* text = label();
    if (!model.autoSize && text != nullptr && *text != '\0' && w() > 0) {
        // A width of 0 makes fl_measure take the text as it is; any other width makes it wrap
        // there.
        auto measure = [text](Fl_Font face, int pixels, int width, int& height) {
            fl_font(face, pixels);
            int tw = width;
            height = 0;
            fl_measure(text, tw, height, 0);
            return tw;
        };
        int lineH = 0;
        int width = measure(labelfont(), size, 0, lineH);
        if (width > w()) {
            int wrappedH = 0;
            measure(labelfont(), size, w(), wrappedH);
            if (wrappedH <= h()) {
                placed |= FL_ALIGN_WRAP;
            } else {
                while (size > kMinTextSize && width > w())
                    width = measure(labelfont(), --size, 0, lineH);
            }
        }
    }
    if (size != labelsize() || placed != align()) {
        labelsize(size);
        align(placed);
        redraw();
    }
}

void FltkLabel::applyColor(Fl_Color background) {
    color(background);
    box(static_cast<const Label&>(*control).transparent ? FL_NO_BOX : FL_FLAT_BOX);
}

// Measures the model's caption and font, not the widget's label, whose size fitText() may have
// changed. Position is kept. An empty caption gives width 0 but still the height of one line.
Rect FltkLabel::fitBounds(Rect r) {
    if (!static_cast<const Label&>(*control).autoSize) return r;
    // An auto-size label is as large as its text.
    const Font& font = control->font();
    fl_font(fontFace(font), fontPixels(font));
    int tw = 0;
    int th = 0;
    const std::string text = stripAccelerators(control->caption());
    fl_measure(text.c_str(), tw, th, 0);
    r.width = tw;
    r.height = std::max(th, fl_height());
    return r;
}

// ---- check box and button --------------------------------------------------------

FltkCheckBox::FltkCheckBox() : Fl_Check_Button(0, 0, 0, 0) {
    box(FL_FLAT_BOX);
    // With this flag FLTK would read an ampersand in the label as a shortcut mark; applyCaption()
    // has already dealt with the caption's accelerators.
    clear_flag(SHORTCUT_LABEL);
    prepare(*this, *this);
}

void FltkCheckBox::applyState() {
    value(static_cast<const CheckBox&>(*control).checked() ? 1 : 0);
}

// FLTK has already toggled its own value here, but that value is not passed on: the model's
// click() decides, and applyState() copies checked() back.
void FltkCheckBox::callback(Fl_Widget*) {
    peer->userInput(control, [](Control& c) {
        if (auto* box = dynamic_cast<CheckBox*>(&c)) box->click();
    });
}

FltkButton::FltkButton() : Fl_Button(0, 0, 0, 0) {
    box(FL_UP_BOX);
    down_box(FL_DOWN_BOX);
    clear_flag(SHORTCUT_LABEL);
    prepare(*this, *this);
}

void FltkButton::applyCaption() {
    copy_label(stripAccelerators(control->caption()).c_str());
    // The label has lost its accelerator mark, so the key is registered separately: 's' becomes
    // Alt+S, and 0 clears an earlier shortcut.
    const char key = acceleratorKey(control->caption());
    shortcut(key != 0 ? FL_ALT | key : 0);
}

void FltkButton::callback(Fl_Widget*) {
    peer->userInput(control, [](Control& c) { c.click(); });
}

// ---- track bar -------------------------------------------------------------------

FltkTrackBar::FltkTrackBar() : Fl_Slider(0, 0, 0, 0) {
    type(FL_HOR_NICE_SLIDER);
    box(FL_FLAT_BOX);
    slider_size(0.08);
    step(1);
    when(FL_WHEN_CHANGED);
    prepare(*this, *this);
}

// The arrow keys move by the model's line size, the page keys by its page
// size, Home and End to the ends, as the original's track bar does.
int FltkTrackBar::handle(int event) {
    // While input is blocked, key releases and shortcuts are declined so that FLTK can offer them
    // elsewhere; other events are swallowed.
    if (blocked(*this, event)) return event == FL_KEYUP || event == FL_SHORTCUT ? 0 : 1;
    if (event != FL_KEYBOARD || peer == nullptr || (Fl::event_state() & FL_CTRL) != 0)
        return Fl_Slider::handle(event);
    const auto& model = static_cast<const TrackBar&>(*control);
    int to = model.position();
    switch (Fl::event_key()) {
        case FL_Left:
        case FL_Up:
            to -= model.lineSize;
            break;
        case FL_Right:
        case FL_Down:
            to += model.lineSize;
            break;
        case FL_Page_Up:
            to -= model.pageSize;
            break;
        case FL_Page_Down:
            to += model.pageSize;
            break;
        case FL_Home:
            to = model.min;
            break;
        case FL_End:
            to = model.max;
            break;
        default:
            return Fl_Slider::handle(event);
    }
    // The new position goes to the model, not to the slider's own value, which applyState() sets
    // from the model.
    peer->userInput(control, [to](Control& c) {
        if (auto* bar = dynamic_cast<TrackBar*>(&c)) bar->setPosition(to);
    });
    return 1;
}

void FltkTrackBar::draw() {
    // The ticks get the lower third, at most 8 pixels: a height of 30 leaves 22 for the slider, a
    // height of 15 leaves 10.
    const int tickZone = std::min(8, h() / 3);
    const int sliderH = h() - tickZone;
    if ((damage() & FL_DAMAGE_ALL) != 0) fl_rectf(x(), y(), w(), h(), color());
    Fl_Slider::draw(x(), y(), w(), sliderH);
    // Ticks under the thumb's travel, every tickFrequency positions.
    const double lo = minimum();
    const double hi = maximum();
    // A frequency of zero or less would keep the loop below from ending, and an empty range would
    // divide by zero.
    if (tickFrequency <= 0 || hi <= lo) return;
    // Repeats the way Fl_Slider sizes a nice slider's thumb, so that ticks line up with the
    // thumb's centre. At width 200 and slider height 22 both the share and the minimum come to 16.
    int thumb = static_cast<int>(slider_size() * w() + .5);
    thumb = std::max(thumb, sliderH / 2 + 1 + 4);
    fl_color(active_r() ? FL_DARK3 : fl_inactive(FL_DARK3));
    for (double v = lo; v <= hi + 1e-9; v += tickFrequency) {
        const double fraction = (v - lo) / (hi - lo);
        // With that thumb and a range of 0 to 10, position 5 lands at 0.5 * 184 + 8 = 100, the
        // middle of the bar.
        const int cx = x() + static_cast<int>(fraction * (w() - thumb) + .5) + thumb / 2;
        // The last tick drawn is a long one even when it falls short of the maximum: 0 to 10 in
        // steps of 4 ends at 8.
        const bool end = v == lo || v + tickFrequency > hi + 1e-9;
        fl_yxline(cx, y() + sliderH + 1, y() + sliderH + (end ? tickZone - 1 : tickZone / 2 + 1));
    }
}

void FltkTrackBar::applyState() {
    const auto& model = static_cast<const TrackBar&>(*control);
    bounds(model.min, model.max);
    tickFrequency = model.frequency;
    value(model.position());
}

void FltkTrackBar::callback(Fl_Widget*) {
    const int position = static_cast<int>(value() + 0.5);
    peer->userInput(control, [position](Control& c) {
        if (auto* bar = dynamic_cast<TrackBar*>(&c)) bar->setPosition(position);
    });
}

// ---- image and shape -------------------------------------------------------------

FltkImage::FltkImage() : Fl_Box(0, 0, 0, 0) {
    box(FL_NO_BOX);
    prepare(*this, *this);
}

FltkImage::~FltkImage() {
    // Drops the widget's pointer before picture_ is freed.
    image(nullptr);
}

// Fl_RGB_Image refers to the pixel array without copying it, so pixels_ must outlive picture_ and
// stay unchanged while it exists. Hence the order: detach the image, free it, then clear the
// pixels. A picture with no size or too few pixels leaves the widget without an image.
void FltkImage::setPicture(const Picture& picture) {
    image(nullptr);
    picture_.reset();
    pixels_.clear();
    if (picture.empty() || picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() <
            static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
        return;
    }
    pixels_.reserve(picture.rgba.size() * 4);
    // Each pixel holds red in its top byte and alpha in its lowest: 0x11223344 becomes the bytes
    // 11, 22, 33, 44, the order a depth of 4 expects.
    for (uint32_t p : picture.rgba) {
        pixels_.push_back(static_cast<unsigned char>(p >> 24));
        pixels_.push_back(static_cast<unsigned char>(p >> 16));
        pixels_.push_back(static_cast<unsigned char>(p >> 8));
        pixels_.push_back(static_cast<unsigned char>(p));
    }
    picture_ = std::make_unique<Fl_RGB_Image>(pixels_.data(), picture.width, picture.height, 4);
    image(picture_.get());
}

void FltkImage::draw() {
    draw_box();
    if (!picture_) return;
    int px = x();
    int py = y();
    if (centered) {
        // Negative for a picture larger than the widget: 32 in a width of 20 starts 6 pixels to
        // the left, and the clip below cuts both sides evenly.
        px += (w() - picture_->w()) / 2;
        py += (h() - picture_->h()) / 2;
    }
    fl_push_clip(x(), y(), w(), h());
    picture_->draw(px, py);
    fl_pop_clip();
}

void FltkImage::applyColor(Fl_Color background) {
    color(background);
    box(static_cast<const Image&>(*control).transparent ? FL_NO_BOX : FL_FLAT_BOX);
}

void FltkImage::applyState() {
    const auto& model = static_cast<const Image&>(*control);
    centered = model.center;
    setPicture(model.picture());
}

FltkShape::FltkShape() : Fl_Box(0, 0, 0, 0) {
    box(FL_NO_BOX);
    prepare(*this, *this);
}

// Colours are read from the model at each draw, so the widget keeps no copy of them. The frame
// comes after the fill, which covers the same rectangle and would hide it.
void FltkShape::draw() {
    const Shape* shape = live<Shape>();
    if (shape == nullptr) {
        if (peer != nullptr) peer->scheduleReconcile();
        return;
    }
    fl_rectf(x(), y(), w(), h(), toFl(shape->brushColor));
    fl_color(toFl(shape->penColor));
    fl_rect(x(), y(), w(), h());
}

}  // namespace qmv::platform
