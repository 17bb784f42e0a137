// Text entry: edits and combo boxes.
#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

using namespace fltkui;

namespace {

// Byte offset of the character at index in UTF-8 text (its size past the end).
size_t byteOffset(const std::string& text, int index) {
    // A byte of the form 10xxxxxx continues a character; any other byte starts one. In "aéb"
    // (bytes 61 C3 A9 62) index 2 gives offset 3, while index 5 or a negative index matches
    // nothing and gives the size, 4.
    size_t i = 0;
    for (int seen = 0; i < text.size(); ++i) {
        const bool lead = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // The && advances seen only on lead bytes, so the offset returned is never in the middle
        // of a character.
        if (lead && seen++ == index) return i;
    }
    return i;
}

int characters(std::string_view text) {
    // Uses the same lead-byte test as byteOffset. The two must agree, or widget and model
    // positions drift apart in password edits.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool secret(const Edit& edit) {
    return edit.passwordChar != 0;
}

// The widget's offsets are the model's bytes in a plain edit; a password
// edit shows one mask byte per character of the text.
size_t modelOffset(const Edit& edit, int widgetOffset) {
    // With the password text "é1" the widget shows two mask bytes, so widget offset 1 becomes byte
    // 2. In a plain edit the offset is only clamped to 0..size; the max comes before the cast
    // because a negative int would turn into a huge size_t.
    return secret(edit)
               ? byteOffset(edit.text(), widgetOffset)
               : std::min(static_cast<size_t>(std::max(widgetOffset, 0)), edit.text().size());
}

int widgetOffset(const Edit& edit, size_t offset) {
    // The inverse of modelOffset: for "é1", byte 2 becomes widget offset 1. substr cuts an offset
    // past the end down to the whole text.
    return secret(edit) ? characters(std::string_view(edit.text()).substr(0, offset))
                        : static_cast<int>(offset);
}

using EditAction = std::function<void(Edit&)>;

EditAction moveOrDelete(EditKey key, bool extend) {
    // Key and flag are captured by value, since the action runs after this function has returned.
    return [key, extend](Edit& e) { e.keyDown(key, extend); };
}

// What the key of the current FL_KEYBOARD event does to the model; nothing
// for the keys the widget keeps (Tab, Enter, copying, the other Ctrl keys).
EditAction modelAction() {
    const int key = Fl::event_key();
    const int state = Fl::event_state();
    const bool extend = (state & FL_SHIFT) != 0;
    // An empty action tells editHandle that the model has nothing to do and the key may go on to
    // the widget.
    if ((state & (FL_ALT | FL_META)) != 0) return {};
    if ((state & FL_CTRL) != 0) {
        if (key == 'a') return [](Edit& e) { e.selectAll(); };
        return {};
    }
    switch (key) {
        case FL_BackSpace:
            return [](Edit& e) { e.keyPress('\b'); };
        // Delete passes false for extend, so Shift makes no difference to it, unlike the cursor
        // keys below.
        case FL_Delete:
            return moveOrDelete(EditKey::Delete, false);
        case FL_Left:
            return moveOrDelete(EditKey::Left, extend);
        case FL_Right:
            return moveOrDelete(EditKey::Right, extend);
        case FL_Home:
            return moveOrDelete(EditKey::Home, extend);
        case FL_End:
            return moveOrDelete(EditKey::End, extend);
        default:
            break;
    }
    const char* text = Fl::event_text();
    const int length = Fl::event_length();
    // Control characters yield no action, which is how Tab and Enter end up with the widget. The
    // cast to unsigned keeps UTF-8 bytes of 128 and above from looking negative and being turned
    // away here.
    if (length <= 0 || text == nullptr || static_cast<unsigned char>(text[0]) < 32 ||
        text[0] == 127) {
        return {};
    }
    // Each byte of what was typed is one key for the model.
    return [typed = std::string(text, static_cast<size_t>(length))](Edit& e) {
        for (char c : typed) e.keyPress(c);
    };
}

}  // namespace

// The model edits; the widget only shows its text and selection. What the
// user does with the mouse (placing the cursor, selecting) and the keys the
// model has no action for are the widget's, and the model takes the result.
int editHandle(Fl_Input& input, FltkBinding& binding, int event,
               const std::function<int(int)>& widgetHandle) {
    // Blocked input is swallowed with 1, except key releases and shortcuts, which answer 0 as not
    // used here.
    if (blocked(binding, event)) return event == FL_KEYUP || event == FL_SHORTCUT ? 0 : 1;
    // Without a peer there is no model to keep in step, so the widget acts alone. The casts below
    // rely on this test.
    if (binding.peer == nullptr) return widgetHandle(event);
    const auto& edit = static_cast<const Edit&>(*binding.control);
    FltkPeer& peer = *binding.peer;
    auto run = [&](const EditAction& action) {
        peer.userInput(binding.control, [&](Control& c) {
            if (auto* e = dynamic_cast<Edit*>(&c)) action(*e);
        });
    };
    // The selection as the widget has it, into the model first.
    auto takeSelection = [&] {
        // position() is the moving end of the selection and mark() the fixed one, so they map to
        // cursor and anchor in that order. The peer is tested here because this can run after
        // model code that detached the binding.
        if (binding.peer == nullptr) return;
        const size_t cursor = modelOffset(edit, input.position());
        const size_t anchor = modelOffset(edit, input.mark());
        run([anchor, cursor](Edit& e) { e.select(anchor, cursor); });
    };
    if (event == FL_KEYBOARD) {
        // The selection goes in first so that the action works on what the user sees selected,
        // such as text just marked with the mouse. Both steps run model code, so the peer is
        // tested again before the second.
        if (EditAction action = modelAction()) {
            takeSelection();
            if (binding.peer != nullptr) run(action);
            return 1;
        }
        const bool ctrl = (Fl::event_state() & FL_CTRL) != 0;
        const int key = Fl::event_key();
        // A password widget holds only mask bytes: copying would put those on the clipboard, and
        // undo would change the mask and not the text. These keys are consumed without effect.
        if (ctrl && secret(edit) && (key == 'c' || key == 'x' || key == 'z')) return 1;
        if (ctrl && key == 'x') {
            // Cutting is split: the widget copies its selection to the clipboard (1, not the
            // primary selection), then the model deletes it. Letting the widget delete would
            // change its text behind the model's back.
            input.copy(1);
            takeSelection();
            if (binding.peer != nullptr) run([](Edit& e) { e.deleteSelection(); });
            return 1;
        }
    }
    if (event == FL_PASTE) {
        takeSelection();
        // A negative length is raised to 0 before the cast, which would otherwise make it an
        // enormous size.
        const std::string pasted(Fl::event_text() != nullptr ? Fl::event_text() : "",
                                 static_cast<size_t>(std::max(Fl::event_length(), 0)));
        if (binding.peer != nullptr) run([pasted](Edit& e) { e.paste(pasted); });
        return 1;
    }
    // A copy is needed, since value() points into the widget's own buffer, which handling the
    // event may change.
    const std::string before = input.value();
    const int result = widgetHandle(event);
    if (binding.peer == nullptr) return result;
    if (before != input.value()) {
        // Edited by a key of the widget's own (undo): the model takes what
        // its filters allow, and the widget shows the model again.
        if (secret(edit)) {
            // The changed text is only mask bytes and says nothing about the real text, so the
            // change is dropped and the mask is drawn up again from the model.
            binding.applyCaption();
        } else {
            std::string text = input.value();
            // Fl_Int_Input also takes a sign and hexadecimal input, so the text is reduced to
            // plain digits here: "-12" reaches the model as "12".
            if (edit.digitsOnly) std::erase_if(text, [](char ch) { return ch < '0' || ch > '9'; });
            peer.editedInWidget(binding, text);
        }
        return result;
    }
    switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
        case FL_KEYBOARD:
        case FL_SHORTCUT:
            // The model hears of the selection only when it differs, so events that leave the
            // cursor alone cause no user input. Both sides are compared as model byte offsets,
            // which holds for password edits too.
            if (modelOffset(edit, input.position()) != edit.cursor() ||
                modelOffset(edit, input.mark()) != edit.anchor()) {
                takeSelection();
            }
            break;
        default:
            break;
    }
    return result;
}

namespace {

// Shows the model's text (as mask in a password edit) and its selection.
void showEdit(Fl_Input& input, const Edit& edit) {
    // The mask has one byte per character, so "é1" (three bytes) shows as two.
    const std::string shown =
        secret(edit) ? std::string(static_cast<size_t>(characters(edit.text())), edit.passwordChar)
                     : edit.text();
    // Text goes before selection because setting value() moves the widget's cursor. Unchanged text
    // is not set again, which leaves the widget's state alone.
    if (shown != input.value()) input.value(shown.c_str());
    const int cursor = widgetOffset(edit, edit.cursor());
    const int anchor = widgetOffset(edit, edit.anchor());
    if (input.position() != cursor || input.mark() != anchor) input.position(cursor, anchor);
}

}  // namespace

template <class Base>
FltkEdit<Base>::FltkEdit() : Base(0, 0, 0, 0) {
    this->box(FL_DOWN_BOX);
    // The widget never fires its callback for edits; changes reach the model through editHandle
    // instead.
    this->when(FL_WHEN_NEVER);
    prepare(*this, *this);
}

template <class Base>
int FltkEdit<Base>::handle(int event) {
    // Base::handle is named explicitly: a plain handle(e) would come back to this override and
    // recurse without end.
    return editHandle(*this, *this, event, [this](int e) { return Base::handle(e); });
}

template <class Base>
bool FltkEdit<Base>::shows(const Control& control) const {
    // Tells whether this widget can still stand for the control. A change of digitsOnly or
    // passwordChar can make it false, since the input kind is fixed by Base.
    const auto& edit = static_cast<const Edit&>(control);
    const int kind = edit.digitsOnly ? FL_INT_INPUT : FL_NORMAL_INPUT;
    return edit.passwordChar == 0 && this->input_type() == kind;
}

template <class Base>
void FltkEdit<Base>::applyCaption() {
    showEdit(*this, static_cast<const Edit&>(*control));
}

template <class Base>
void FltkEdit<Base>::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    this->textfont(face);
    this->textsize(size);
    this->textcolor(color);
}

// The member templates are defined in this .cpp, so other files can link only against the
// instances named here. A new Base needs its own line.
template class FltkEdit<Fl_Input>;
template class FltkEdit<Fl_Int_Input>;

// ---- password edit -----------------------------------------------------------------

FltkSecretEdit::FltkSecretEdit() : Fl_Input(0, 0, 0, 0) {
    // This is an ordinary Fl_Input; the masking comes from showEdit, which hands it mask bytes in
    // place of the text.
    box(FL_DOWN_BOX);
    when(FL_WHEN_NEVER);
    prepare(*this, *this);
}

bool FltkSecretEdit::shows(const Control& control) const {
    return static_cast<const Edit&>(control).passwordChar != 0;
}

void FltkSecretEdit::applyCaption() {
    showEdit(*this, static_cast<const Edit&>(*control));
}

void FltkSecretEdit::applyFont(Fl_Font face, int size, Fl_Color color) {
    FltkBinding::applyFont(face, size, color);
    textfont(face);
    textsize(size);
    textcolor(color);
}

int FltkSecretEdit::handle(int event) {
    return editHandle(*this, *this, event, [this](int e) { return Fl_Input::handle(e); });
}

// ---- combo box -----------------------------------------------------------------------

FltkComboBox::FltkComboBox() : Fl_Input_Choice(0, 0, 0, 0) {
    end();
    resizable(nullptr);
    // The pointer passes through void*, so it must be stored as the very type it is cast back to;
    // with several bases the addresses can differ.
    user_data(static_cast<FltkBinding*>(this));
    labeltype(plainLabel());
    // Both parts get callbacks of their own that lead to callback(), which tells them apart by the
    // widget passed.
    menubutton()->callback(
        [](Fl_Widget*, void* data) {
            auto* combo = static_cast<FltkComboBox*>(data);
            if (combo->peer != nullptr) combo->callback(combo->menubutton());
        },
        this);
    // Unlike the edits, the text part handles its keys itself and reports each change afterwards.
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
    if (tabKey(*this, event)) return 1;
    if (event == FL_PUSH && peer != nullptr && peer->backend() != nullptr) {
        // The drop-down runs FLTK's own loop: keep the timers going.
        LoopPump pump(peer->backend()->fltkEvents());
        // The pump lives until this return completes, so its timer is removed once the drop-down
        // has closed.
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
    // The menu is rebuilt only when the list differs from the copy kept in items.
    if (items != model.items()) {
        items = model.items();
        menubutton()->clear();
        for (const std::string& item : items) {
            // menuLabel escapes the characters FLTK treats specially: "A/B" stays one entry and
            // does not become submenu A with item B.
            menubutton()->add(menuLabel(item).c_str(), 0, nullptr, nullptr, 0);
        }
    }
    // An index outside the list, such as -1, clears the menu's choice by way of the null item.
    if (model.itemIndex() >= 0 && model.itemIndex() < static_cast<int>(items.size())) {
        menubutton()->value(model.itemIndex());
    } else {
        menubutton()->value(static_cast<const Fl_Menu_Item*>(nullptr));
    }
    applyText();
}

void FltkComboBox::applyText() {
    const std::string& text = control->text();
    // While the user types, the model's text normally equals the widget's already; skipping the
    // write then keeps the cursor from jumping to the end.
    if (text != value()) {
        value(text.c_str());
        input()->position(input()->size());
    }
}

void FltkComboBox::callback(Fl_Widget* which) {
    // Uses peer untested: both callbacks set in the constructor check it first.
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
