// Message boxes: a small modal window of our own. Its wait runs the
// application's loop, so timers keep ticking while it is open, as they do
// under the original system's message box.
#include <algorithm>

#include "platform/ui/fltk/FltkInternal.h"

namespace qmv::platform {

using namespace fltkui;

namespace {

constexpr int kMargin = 14;
constexpr int kIconSize = 32;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 8;
constexpr int kTextSize = 12;
constexpr int kMaxTextWidth = 420;
// FLTK draws a left-aligned label this far in from each side of its box.
constexpr int kLabelInset = 3;
// What a window manager's title bar takes besides the caption: its icon,
// the frame's three buttons and margins (openbox takes about 140 pixels).
constexpr int kTitleBarRoom = 140;
constexpr int kTitleTextSize = 12;

// The icon of a message box: a coloured sign with a letter.
class MessageIcon final : public Fl_Box {
  public:
    MessageIcon(int x, int y, unsigned icon) : Fl_Box(x, y, kIconSize, kIconSize), icon_(icon) {}

  protected:
    void draw() override {
        const char* letter = "i";
        Fl_Color fill = fl_rgb_color(0, 90, 200);
        if (icon_ == mb::IconError) {
            letter = "X";
            fill = fl_rgb_color(210, 30, 30);
        } else if (icon_ == mb::IconQuestion) {
            letter = "?";
        } else if (icon_ == mb::IconWarning) {
            letter = "!";
            fill = fl_rgb_color(240, 190, 0);
        }
        if (icon_ == mb::IconWarning) {
            fl_color(fill);
            fl_polygon(x() + w() / 2, y() + 1, x() + w() - 1, y() + h() - 2, x(), y() + h() - 2);
            fl_color(FL_BLACK);
        } else {
            fl_color(fill);
            fl_pie(x(), y(), w(), h(), 0, 360);
            fl_color(FL_WHITE);
        }
        fl_font(FL_HELVETICA_BOLD, 20);
        fl_draw(letter, x(), y() + (icon_ == mb::IconWarning ? 4 : 0), w(), h(), FL_ALIGN_CENTER,
                nullptr, 0);
    }

  private:
    unsigned icon_;
};

struct Choice {
    int* answer;
    int value;
};

void choose(Fl_Widget*, void* data) {
    auto* choice = static_cast<Choice*>(data);
    *choice->answer = choice->value;
}

}  // namespace

int FltkBackend::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    const bool yesNo = (flags & mb::ButtonMask) == mb::YesNo;
    const unsigned icon = flags & 0xF0;
    int answer = 0;

    // Layout: icon, text (wrapped when long), buttons centred below.
    fl_font(FL_HELVETICA, kTextSize);
    int textW = 0;
    int textH = 0;
    fl_measure(text.c_str(), textW, textH, 0);
    if (textW > kMaxTextWidth) {
        textW = kMaxTextWidth;
        textH = 0;
        fl_measure(text.c_str(), textW, textH, 0);
    }
    // The label's box is wider than the text by FLTK's inset on both sides.
    textW += 2 * kLabelInset;
    fl_font(FL_HELVETICA_BOLD, kTitleTextSize);
    const int captionW = static_cast<int>(fl_width(caption.c_str())) + kTitleBarRoom;
    const int iconSpace = icon != 0 ? kIconSize + kMargin : 0;
    const int buttons = yesNo ? 2 : 1;
    const int buttonsW = buttons * kButtonW + (buttons - 1) * kButtonGap;
    const int contentH = std::max(textH, icon != 0 ? kIconSize : 0);
    const int width =
        std::max({kMargin + iconSpace + textW + kMargin, buttonsW + 2 * kMargin, captionW, 180});
    const int height = kMargin + contentH + kMargin + kButtonH + kMargin;

    Fl_Group::current(nullptr);
    int sx = 0;
    int sy = 0;
    int sw = 0;
    int sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    Fl_Double_Window window(sx + (sw - width) / 2, sy + (sh - height) / 2, width, height);
    window.copy_label(caption.c_str());
    if (icon != 0) new MessageIcon(kMargin, kMargin + (contentH - kIconSize) / 2, icon);
    auto* message = new Fl_Box(kMargin + iconSpace, kMargin + (contentH - textH) / 2, textW, textH);
    message->labeltype(plainLabel());
    message->labelfont(FL_HELVETICA);
    message->labelsize(kTextSize);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    message->copy_label(text.c_str());

    Choice yes{&answer, mb::IdYes};
    Choice no{&answer, mb::IdNo};
    Choice ok{&answer, mb::IdOk};
    // The close box (and Escape) answer No to a question, OK otherwise.
    Choice closed{&answer, yesNo ? mb::IdNo : mb::IdOk};
    int bx = (width - buttonsW) / 2;
    const int by = height - kMargin - kButtonH;
    auto addButton = [&](const char* label, Choice* choice, int key) {
        auto* button = new Fl_Button(bx, by, kButtonW, kButtonH);
        button->copy_label(label);
        button->labelsize(kTextSize);
        button->callback(choose, choice);
        button->shortcut(key);
        bx += kButtonW + kButtonGap;
        return button;
    };
    Fl_Button* first = nullptr;
    if (yesNo) {
        first = addButton("Yes", &yes, 'y');
        addButton("No", &no, 'n');
    } else {
        first = addButton("OK", &ok, FL_Enter);
    }
    window.end();
    window.callback(choose, &closed);
    Fl_Group::current(nullptr);

    Fl_Window* owner = ownerOf(&window, nullptr);
    const bool onTop = owner != nullptr && staysOnTop(owner);
    if (onTop) onTopBoxes_.push_back(&window);
    windowShown(&window, true);
    messageBoxes_.push_back(&window);
    struct Cleanup {
        FltkBackend& backend;
        Fl_Double_Window& window;
        std::vector<Fl_Window*>& boxes;
        std::vector<const Fl_Window*>& onTop;
        ~Cleanup() {
            std::erase(boxes, &window);
            std::erase(onTop, &window);
            backend.windowHidden(&window);
            window.hide();
        }
    } cleanup{*this, window, messageBoxes_, onTopBoxes_};

    showOwned(window, owner, onTop);
    first->take_focus();
    // The session's end (a signal, the X server gone) closes the box at once,
    // with the answer of its close box.
    while (answer == 0 && modalStep()) {
    }
    return answer != 0 ? answer : closed.value;
}

}  // namespace qmv::platform
