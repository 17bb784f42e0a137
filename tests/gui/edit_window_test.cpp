// Editing in a real window (run under xvfb-run): keys reach the model
// through FLTK's own dispatch and go in at the cursor or over the selection,
// pastes pass the edit's key filter, password edits edit the same way, the
// program's focus moves show at once and Tab follows the form's Tab order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Form.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkInclude.h"

using namespace qmv::platform;

namespace {

// One key with its modifier state, as the X server delivers it.
void press(Fl_Window* window, int keysym, const char* text = "", int state = 0) {
    static char buffer[8];
    std::strncpy(buffer, text, sizeof buffer - 1);
    Fl::e_keysym = keysym;
    Fl::e_text = buffer;
    Fl::e_length = static_cast<int>(std::strlen(buffer));
    Fl::e_state = state;
    Fl::handle(FL_KEYBOARD, window);
    Fl::e_state = 0;
}

void typeText(Fl_Window* window, const std::string& text) {
    for (char c : text) {
        const char s[2] = {c, 0};
        press(window, static_cast<unsigned char>(c), s);
    }
}

// What the X selection hands to the widget that asked to paste.
void pasteInto(Fl_Widget* widget, const char* text) {
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = static_cast<int>(std::strlen(text));
    widget->handle(FL_PASTE);
}

// Digits and backspace, as the settings dialog filters its number fields.
void digitsFilter(Control&, char& key) {
    if (key != 8 && (key < '0' || key > '9')) key = 0;
}

class EditWindowTest : public ::testing::Test {
  protected:
    EditWindowTest() {
        app.setBackend(&backend);
        form.setClientSize(300, 160);
        group.setParent(&form);
        group.setBounds(Rect{0, 0, 300, 160});
        name = add("Name", 8);
        max = add("Max", 34);
        max->onKeyPress = digitsFilter;
        port = add("Port", 60);
        port->digitsOnly = true;
        password = add("Password", 86);
        password->passwordChar = '*';
    }

    Edit* add(const std::string& editName, int top) {
        Edit& edit = form.make<Edit>(editName);
        edit.setParent(&group);
        edit.setBounds(Rect{8, top, 150, 21});
        return &edit;
    }

    void showForm() {
        form.show();
        app.runFor(50);
        window = dynamic_cast<Fl_Window*>(backend.widgetOf(form));
        ASSERT_NE(window, nullptr);
    }

    Fl_Input* input(const Edit* edit) { return dynamic_cast<Fl_Input*>(backend.widgetOf(*edit)); }

    FltkBackend backend;
    VirtualClock clock{0};
    Application app{clock, backend.events()};
    Form form{nullptr, "Form1", "TForm1"};
    GroupBox& group = form.make<GroupBox>("Group");
    Edit* name = nullptr;
    Edit* max = nullptr;
    Edit* port = nullptr;
    Edit* password = nullptr;
    Fl_Window* window = nullptr;
};

TEST_F(EditWindowTest, TypingReplacesTheSelectionAndGoesInAtTheCursor) {
    max->setText("60");
    name->setText("abcd");
    showForm();

    // Tab selects the next field's text: what is typed replaces it.
    name->setFocus();
    press(window, FL_Tab);
    ASSERT_EQ(Fl::focus(), input(max));
    EXPECT_EQ(max->selectedText(), "60");
    typeText(window, "70");
    EXPECT_EQ(max->text(), "70");
    EXPECT_STREQ(input(max)->value(), "70");

    name->setFocus();
    press(window, FL_Home);
    press(window, FL_Right);
    typeText(window, "x");
    EXPECT_EQ(name->text(), "axbcd");
    EXPECT_EQ(input(name)->position(), 2);  // the widget shows the model's cursor
    press(window, FL_End);
    press(window, FL_Left, "", FL_SHIFT);
    press(window, FL_Left, "", FL_SHIFT);
    typeText(window, "Z");
    EXPECT_EQ(name->text(), "axbZ");
    press(window, FL_BackSpace, "\b");
    press(window, FL_Home);
    press(window, FL_Delete);
    EXPECT_EQ(name->text(), "xb");

    // A selection made in the widget (the mouse) is the one typing replaces.
    name->setText("one two");
    input(name)->position(4, 7);
    typeText(window, "2");
    EXPECT_EQ(name->text(), "one 2");

    press(window, 'a', "\x01", FL_CTRL);
    EXPECT_EQ(name->selectedText(), "one 2");
    typeText(window, "q");
    EXPECT_EQ(name->text(), "q");
}

TEST_F(EditWindowTest, PasteCannotSmuggleRefusedCharactersIn) {
    max->setText("60");
    port->setText("465");
    name->setText("ab");
    showForm();

    max->setFocus();
    pasteInto(input(max), "12a");
    EXPECT_EQ(max->text(), "12");
    port->setFocus();
    pasteInto(input(port), "8x0");
    EXPECT_EQ(port->text(), "80");
    EXPECT_STREQ(input(port)->value(), "80");

    // Pasted at the cursor, up to a line break.
    name->setFocus();
    press(window, FL_Home);
    press(window, FL_Right);
    pasteInto(input(name), "XY\nZ");
    EXPECT_EQ(name->text(), "aXYb");
}

TEST_F(EditWindowTest, PasswordEditEditsAtTheCursorWithoutShowingTheText) {
    password->setText("secret");
    showForm();

    password->setFocus();
    press(window, FL_Home);
    press(window, FL_Right);
    press(window, FL_Right);
    press(window, FL_BackSpace, "\b");
    EXPECT_EQ(password->text(), "scret");
    press(window, FL_End, "", FL_SHIFT);
    typeText(window, "x");
    EXPECT_EQ(password->text(), "sx");
    EXPECT_STREQ(input(password)->value(), "**");
    press(window, FL_Home);
    pasteInto(input(password), "p\xC3\xA9");  // two characters, one of two bytes
    EXPECT_EQ(password->text(), "p\xC3\xA9sx");
    press(window, FL_Delete);
    EXPECT_EQ(password->text(), "p\xC3\xA9x");
    EXPECT_STREQ(input(password)->value(), "***");
}

TEST_F(EditWindowTest, ProgramFocusMovesShowAtOnce) {
    showForm();
    EXPECT_EQ(Fl::focus(), input(name));  // the first field in Tab order
    password->setFocus();
    EXPECT_EQ(Fl::focus(), input(password));
    port->setFocus();
    EXPECT_EQ(Fl::focus(), input(port));

    // A disabled field cannot take the focus; enabled, it can.
    max->setEnabled(false);
    max->setFocus();
    EXPECT_EQ(Fl::focus(), input(port));
    max->setEnabled(true);
    max->setFocus();
    EXPECT_EQ(Fl::focus(), input(max));

    // Where the user put the focus is where the model has it.
    Fl::focus(input(name));
    press(window, FL_Shift_L);
    EXPECT_TRUE(name->focused());
}

TEST_F(EditWindowTest, TabFollowsTheTabOrderAndSkipsWhatCannotTakeTheFocus) {
    showForm();
    password->setTabOrder(0);
    max->setEnabled(false);
    password->setFocus();
    const Edit* expected[] = {name, port, password, name};
    for (const Edit* edit : expected) {
        press(window, FL_Tab);
        EXPECT_EQ(Fl::focus(), input(edit)) << edit->name();
    }
    press(window, FL_Tab, "", FL_SHIFT);
    EXPECT_EQ(Fl::focus(), input(password));
}

}  // namespace
