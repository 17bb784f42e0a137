// The backend's conversions from the model to FLTK, and the loop pump.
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
    return font.bold ? face + FL_BOLD : face;
}

void useFontFamilies() {
    // The designs were laid out in a narrow sans-serif face at 8 pt; FLTK's
    // default sans (DejaVu Sans, Xft "sans") runs a sixth wider, so long
    // captions ran into their neighbours. The condensed cut has the widths
    // the layouts were made for. Without it fontconfig falls back to sans.
    Fl::set_font(FL_HELVETICA, " DejaVu Sans Condensed");
    Fl::set_font(FL_HELVETICA_BOLD, "BDejaVu Sans Condensed");
}

int fontPixels(const Font& font) {
    return std::max(1, font.heightPixels());
}

std::string stripAccelerators(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(caption[i]);
    }
    return out;
}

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
    fl_draw(label->value, x, y, w, h, align, label->image, 0);
}

void measurePlainLabel(const Fl_Label* label, int& w, int& h) {
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h, 0);
}

}  // namespace

Fl_Labeltype plainLabel() {
    static const Fl_Labeltype type = [] {
        const auto t = static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE);
        Fl::set_labeltype(t, drawPlainLabel, measurePlainLabel);
        return t;
    }();
    return type;
}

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
constexpr double kPumpPeriod = 0.01;
}

LoopPump::LoopPump(FltkEventSource& events) : events_(events) {
    Fl::add_timeout(kPumpPeriod, &LoopPump::tick, this);
}

LoopPump::~LoopPump() {
    Fl::remove_timeout(&LoopPump::tick, this);
}

void LoopPump::tick(void* self) {
    auto* pump = static_cast<LoopPump*>(self);
    if (Application::exists()) {
        const bool saved = pump->events_.passive;
        pump->events_.passive = true;
        Application::current().processMessages();
        pump->events_.passive = saved;
        // The session ended (or the X server went) while the menu was open:
        // close it at once, as Escape does.
        if (Application::current().terminated() || FltkEventSource::displayLost()) {
            if (Fl_Window* menu = Fl::grab() != nullptr ? Fl::grab() : Fl::first_window()) {
                Fl::e_keysym = FL_Escape;
                Fl::e_text = const_cast<char*>("");
                Fl::e_length = 0;
                Fl::e_state = 0;
                Fl::handle(FL_KEYBOARD, menu);
            }
        }
    }
    Fl::repeat_timeout(kPumpPeriod, &LoopPump::tick, self);
}

}  // namespace fltkui

}  // namespace qmv::platform
