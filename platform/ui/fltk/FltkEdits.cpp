// Text entry: edits and combo boxes.
#include <algorithm>

#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

using namespace fltkui;

template <class Base>
FltkEdit<Base>::FltkEdit() : Base(0, 0, 0, 0) {
    this->box(FL_DOWN_BOX);
    this->when(FL_WHEN_NEVER);
    prepare(*this, *this);
}

template <class Base>
int FltkEdit<Base>::handle(int event) {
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
        const bool printable = length > 0 && text != nullptr && !modified &&
                               static_cast<unsigned char>(text[0]) >= 32 && text[0] != 127;
        if (printable) {
            // Each byte of what was typed is one key for the model.
            const std::string typedText(text, static_cast<size_t>(length));
            for (char c : typedText) {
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
    if (peer != nullptr && before != this->value()) {
        std::string text = this->value();
        if (static_cast<const Edit&>(*control).digitsOnly) {
            std::erase_if(text, [](char ch) { return ch < '0' || ch > '9'; });
        }
        peer->editedInWidget(*this, text);
    }
    return result;
}

template <class Base>
bool FltkEdit<Base>::shows(const Control& control) const {
    const auto& edit = static_cast<const Edit&>(control);
    const int kind = edit.digitsOnly ? FL_INT_INPUT : FL_NORMAL_INPUT;
    return edit.passwordChar == 0 && this->input_type() == kind;
}

template <class Base>
void FltkEdit<Base>::applyCaption() {
    const std::string& text = control->text();
    if (text != this->value()) {
        this->value(text.c_str());
        this->position(this->size());
    }
}

template <class Base>
void FltkEdit<Base>::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    this->textfont(face);
    this->textsize(size);
    this->textcolor(color);
}

template class FltkEdit<Fl_Input>;
template class FltkEdit<Fl_Int_Input>;

// ---- password edit -----------------------------------------------------------------

namespace {

// Byte offset of the character at index in UTF-8 text (its size past the end).
size_t byteOffset(const std::string& text, int index) {
    size_t i = 0;
    for (int seen = 0; i < text.size(); ++i) {
        const bool lead = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (lead && seen++ == index) return i;
    }
    return i;
}

size_t characters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

FltkSecretEdit::FltkSecretEdit() : Fl_Input(0, 0, 0, 0) {
    box(FL_DOWN_BOX);
    when(FL_WHEN_NEVER);
    prepare(*this, *this);
}

bool FltkSecretEdit::shows(const Control& control) const {
    return static_cast<const Edit&>(control).passwordChar != 0;
}

void FltkSecretEdit::applyCaption() {
    const auto& edit = static_cast<const Edit&>(*control);
    const std::string mask(characters(edit.text()), edit.passwordChar);
    if (mask != value()) {
        value(mask.c_str());
        position(size());
    }
}

void FltkSecretEdit::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    textfont(face);
    textsize(size);
    textcolor(color);
}

std::string FltkSecretEdit::edited(int from, int to, const std::string& insert) const {
    std::string text = control->text();
    const size_t begin = byteOffset(text, from);
    const size_t end = byteOffset(text, to);
    return text.substr(0, begin) + insert + text.substr(end);
}

int FltkSecretEdit::handle(int event) {
    if (blocked(*this, event)) return event == FL_KEYUP || event == FL_SHORTCUT ? 0 : 1;
    if (peer == nullptr) return Fl_Input::handle(event);
    if (event == FL_KEYBOARD) {
        const char* text = Fl::event_text();
        const int length = Fl::event_length();
        const bool modified = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0;
        if (Fl::event_key() == FL_BackSpace && !modified) {
            peer->typed(*this, '\b');
            return 1;
        }
        if (length > 0 && text != nullptr && !modified &&
            static_cast<unsigned char>(text[0]) >= 32 && text[0] != 127) {
            const std::string typedText(text, static_cast<size_t>(length));
            for (char c : typedText) {
                if (peer == nullptr) break;
                peer->typed(*this, c);
            }
            return 1;
        }
    }
    if (event == FL_PASTE) {
        // What is pasted replaces the selection, at the same characters of the text.
        const std::string pasted(Fl::event_text(), static_cast<size_t>(Fl::event_length()));
        const int from = std::min(position(), mark());
        const int to = std::max(position(), mark());
        peer->editedInWidget(*this, edited(from, to, pasted));
        return 1;
    }
    if (event != FL_KEYBOARD && event != FL_SHORTCUT) return Fl_Input::handle(event);
    // Deleting and cutting work on the mask; the same characters go from the text.
    const int before = size();
    const int result = Fl_Input::handle(event);
    if (size() < before) {
        const int at = std::min(position(), mark());
        peer->editedInWidget(*this, edited(at, at + before - size(), ""));
    } else if (size() != before) {
        applyCaption();  // an undo brings back mask characters: show the text again
    }
    return result;
}

// ---- combo box -----------------------------------------------------------------------

FltkComboBox::FltkComboBox() : Fl_Input_Choice(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    user_data(static_cast<FltkBinding*>(this));
    labeltype(plainLabel());
    menubutton()->callback(
        [](Fl_Widget*, void* data) {
            auto* combo = static_cast<FltkComboBox*>(data);
            if (combo->peer != nullptr) combo->callback(combo->menubutton());
        },
        this);
    input()->when(FL_WHEN_CHANGED);
    input()->callback(
        [](Fl_Widget*, void* data) {
            auto* combo = static_cast<FltkComboBox*>(data);
            if (combo->peer != nullptr) combo->callback(combo->input());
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

void FltkComboBox::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    textfont(face);
    textsize(size);
    textcolor(color);
    menubutton()->textfont(face);
    menubutton()->textsize(size);
}

void FltkComboBox::applyColor(Fl_Color background) {
    color(background);
    input()->color(background);
}

void FltkComboBox::applyState() {
    const auto& model = static_cast<const ComboBox&>(*control);
    if (items != model.items()) {
        items = model.items();
        menubutton()->clear();
        for (const std::string& item : items) {
            menubutton()->add(menuLabel(item).c_str(), 0, nullptr, nullptr, 0);
        }
    }
    if (model.itemIndex() >= 0 && model.itemIndex() < static_cast<int>(items.size())) {
        menubutton()->value(model.itemIndex());
    } else {
        menubutton()->value(static_cast<const Fl_Menu_Item*>(nullptr));
    }
    applyText();
}

void FltkComboBox::applyText() {
    const std::string& text = control->text();
    if (text != value()) {
        value(text.c_str());
        input()->position(input()->size());
    }
}

void FltkComboBox::callback(Fl_Widget* which) {
    if (which == menubutton()) {
        const int index = menubutton()->value();
        peer->userInput(control, [index](Control& c) {
            if (auto* box = dynamic_cast<ComboBox*>(&c)) box->setItemIndex(index);
        });
    } else {
        const std::string text = input()->value();
        peer->userInput(control, [text](Control& c) {
            if (auto* box = dynamic_cast<ComboBox*>(&c)) box->setTypedText(text);
        });
    }
}

}  // namespace qmv::platform
