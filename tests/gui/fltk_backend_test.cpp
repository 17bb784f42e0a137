// The FLTK backend against a real X server (run under xvfb-run): the widget
// tree mirrors the model, user input reaches the model through FLTK's event
// path, message boxes keep the timers going, window state reaches the X
// window, the tray icon docks. Looks at widgets and X properties, never at
// pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkInclude.h"
#include "platform/ui/fltk/FltkX11.h"

using namespace qmv::platform;

namespace {

// A null widget and a widget of another class both come back as null, so one null check on the
// result covers a control without a widget as well as one shown by the wrong kind of widget.
template <class T>
T* as(Fl_Widget* widget) {
    return dynamic_cast<T*>(widget);
}

// Colours are compared by their packed value, not by shade: a widget set to an index of FLTK's
// palette would not equal the same shade built here from red, green and blue.
Fl_Color flColor(Color c) {
    return fl_rgb_color(c.r, c.g, c.b);
}

// Sends one key through FLTK's own dispatch (Fl::handle), as a key press
// from the X server arrives.
void typeKey(Fl_Window* window, int keysym, const char* text) {
    // The buffer is static because Fl::e_text keeps pointing at it after this function returns. At
    // most seven bytes are copied, so the eighth, zero from the start of the program, always ends
    // the text.
    static char buffer[8];
    std::strncpy(buffer, text, sizeof buffer - 1);
    Fl::e_keysym = keysym;
    Fl::e_text = buffer;
    Fl::e_length = static_cast<int>(std::strlen(buffer));
    // The modifier state is global in FLTK. Clearing it keeps a Shift, Ctrl or Alt left by an
    // earlier event from turning this key into a shortcut.
    Fl::e_state = 0;
    // FLTK passes a keyboard event to the widget that has the focus, so a test must put the focus
    // on the right field before it types.
    Fl::handle(FL_KEYBOARD, window);
}

// Sends one key per byte, with the byte itself as the key symbol. That suits ASCII; a character of
// several UTF-8 bytes would arrive as several keys. The cast keeps bytes above 0x7F from becoming
// negative key symbols.
void typeText(Fl_Window* window, const std::string& text) {
    for (char c : text) {
        const char s[2] = {c, 0};
        typeKey(window, static_cast<unsigned char>(c), s);
    }
}

// Looks at the window's direct children and compares whole labels as the widget holds them. A
// button inside a nested group is not found, and the result is then null.
Fl_Button* buttonLabelled(Fl_Window* window, const std::string& label) {
    for (int i = 0; i < window->children(); ++i) {
        auto* button = as<Fl_Button>(window->child(i));
        if (button != nullptr && button->label() != nullptr && label == button->label())
            return button;
    }
    return nullptr;
}

// The window's _NET_WM_WINDOW_OPACITY, or -1 when it has none.
long long opacityProperty(::Window xid) {
    const Atom property = XInternAtom(fl_display, "_NET_WM_WINDOW_OPACITY", 0);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A real value lies between 0 and 0xFFFFFFFF, so -1 cannot be mistaken for one. It also stays
    // when the property exists with another type, because Xlib then returns no items.
    long long result = -1;
    if (XGetWindowProperty(fl_display, xid, property, 0, 1, 0, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items over as longs, sign-extended.
        if (count == 1)
            result = static_cast<long long>(*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul);
        // Xlib allocates the buffer even for a property without items, so it is released whatever
        // the count was.
        XFree(data);
    }
    return result;
}

bool hasAboveState(::Window xid) {
    const Atom state = XInternAtom(fl_display, "_NET_WM_STATE", 0);
    const Atom above = XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", 0);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads up to 32 states in one request. A window can carry several at once, so the loop looks
    // for the wanted atom at each position, not just the first.
    if (XGetWindowProperty(fl_display, xid, state, 0, 32, 0, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        // Items of format 32 come back from Xlib as longs, which is the size of an Atom, so the
        // buffer can be read as an array of atoms even where a long has 64 bits.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == above;
        XFree(data);
    }
    return found;
}

// The window's WM_TRANSIENT_FOR, 0 when it has none.
::Window transientFor(::Window xid) {
    ::Window owner = 0;
    // Xlib returns zero when the hint is missing, and owner is then not to be relied on, hence the
    // explicit 0.
    return XGetTransientForHint(fl_display, xid, &owner) != 0 ? owner : 0;
}

// Sets the root window's _NET_WORKAREA as a window manager with a panel
// does; an empty rectangle removes it.
void setWorkArea(const Rect& area) {
    const ::Window root = DefaultRootWindow(fl_display);
    const Atom property = XInternAtom(fl_display, "_NET_WORKAREA", 0);
    // A default-built Rect has no width, so setWorkArea(Rect{}) is how the tests take the property
    // away again.
    if (area.width <= 0) {
        XDeleteProperty(fl_display, root, property);
    } else {
        // For format 32 Xlib expects an array of longs, also on 64-bit machines. An array of int
        // would be read with the wrong stride.
        const long values[4] = {area.left, area.top, area.width, area.height};
        XChangeProperty(fl_display, root, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), 4);
    }
    // Waits until the server has carried out the change, so that a following backend.screen()
    // finds the new work area.
    XSync(fl_display, 0);
}

// Joins a real backend to an application on the real clock. Tests build forms as local variables,
// which go away before the fixture does, and call settle() or a blocking call such as showModal()
// to let events and timers run. Time passes for real here, so timer intervals are true
// milliseconds.
class FltkBackendTest : public ::testing::Test {
  protected:
    FltkBackendTest() { app.setBackend(&backend); }

    // Lets the X server and FLTK settle.
    void settle(int ms = 50) { app.runFor(ms); }

    // The form owns the new control, while parent decides where it is shown; the two differ for a
    // control inside a group or a tab sheet. Bounds are relative to the parent. Extra arguments go
    // on to the control's constructor, such as the 3, 3 of a grid's columns and rows.
    template <class T, class... Args>
    T& add(Form& form, Control& parent, const std::string& name, Rect bounds, Args&&... args) {
        T& control = form.make<T>(name, std::forward<Args>(args)...);
        control.setParent(&parent);
        control.setBounds(bounds);
        return control;
    }

    // The order of these members matters: app is built from clock and backend.events(), so both
    // must exist before it and outlive it.
    FltkBackend backend;
    RealClock clock;
    Application app{clock, backend.events()};
};

// Works in three stages: the model is filled before it has a window, the widgets made by show()
// are compared with it, and then the model is changed while the same widget pointers are watched.
// Those later checks follow each change directly, without settle(), so the backend has to pass
// changes on at once.
TEST_F(FltkBackendTest, WidgetTreeMirrorsTheModel) {
    Form form(nullptr, "TestForm", "TForm");
    form.setCaption("Monitor");
    form.setClientSize(400, 300);
    form.moveTo(30, 40);
    auto& group = add<GroupBox>(form, form, "Group", Rect{10, 20, 200, 150});
    group.setCaption("&Values");
    auto& value = add<Label>(form, group, "Value", Rect{8, 16, 80, 40});
    // Without this the label would take the size of its text, and the 80 by 40 checked below would
    // not hold.
    value.autoSize = false;
    value.setCaption("0");
    qmv::platform::Font big;
    // 32 pixels are 24 points at 96 dpi (32 * 72 / 96). The widget's label size is checked in
    // pixels again, so the conversion has to come back to exactly 32.
    big.size = qmv::platform::Font::pointsFromPixels(32);
    big.bold = true;
    big.color = colors::Green;
    value.setFont(big);
    auto& caption = add<Label>(form, group, "Caption", Rect{8, 60, 0, 0});
    caption.setCaption("CPU Fan");
    auto& edit = add<Edit>(form, group, "Edit", Rect{8, 100, 100, 21});
    edit.setText("1000");
    auto& check = add<CheckBox>(form, form, "Check", Rect{220, 20, 120, 17});
    check.setCaption("Stay On Top");
    auto& combo = add<ComboBox>(form, form, "Combo", Rect{220, 50, 120, 21});
    combo.setItems({"None", "SSLv2", "TLSv1"});
    combo.setItemIndex(2);
    auto& ok = add<Button>(form, form, "OK", Rect{220, 90, 75, 25});
    ok.setCaption("&OK");
    auto& grid = add<StringGrid>(form, form, "Grid", Rect{10, 180, 260, 80}, 3, 3);
    grid.setColWidth(1, 100);
    auto& track = add<TrackBar>(form, form, "Track", Rect{220, 130, 150, 45});
    track.max = 90;
    track.frequency = 10;
    track.setPosition(30);

    form.show();
    settle();

    auto* window = as<Fl_Window>(backend.widgetOf(form));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->shown());
    EXPECT_EQ(window->x(), 30);
    EXPECT_EQ(window->y(), 40);
    EXPECT_EQ(window->w(), 400);
    EXPECT_EQ(window->h(), 300);
    EXPECT_STREQ(window->label(), "Monitor");

    Fl_Widget* groupW = backend.widgetOf(group);
    ASSERT_NE(groupW, nullptr);
    EXPECT_EQ(groupW->parent(), window);
    // The ampersand marks the access key in the model's caption and must not appear in the
    // widget's label.
    EXPECT_STREQ(groupW->label(), "Values");
    EXPECT_EQ(groupW->x(), 10);
    EXPECT_EQ(groupW->y(), 20);

    // A child's place is relative to its group: window coordinates add up.
    Fl_Widget* valueW = backend.widgetOf(value);
    ASSERT_NE(valueW, nullptr);
    EXPECT_EQ(valueW->parent(), groupW);
    // FLTK places widgets relative to the window, the model relative to the parent: 10 + 8 gives x
    // = 18, and 20 + 16 gives y = 36.
    EXPECT_EQ(valueW->x(), 18);
    EXPECT_EQ(valueW->y(), 36);
    EXPECT_EQ(valueW->w(), 80);
    EXPECT_EQ(valueW->h(), 40);
    EXPECT_STREQ(valueW->label(), "0");
    EXPECT_EQ(valueW->labelsize(), 32);
    EXPECT_EQ(valueW->labelfont(), FL_HELVETICA_BOLD);
    EXPECT_EQ(valueW->labelcolor(), flColor(colors::Green));
    // The label was given no colour of its own, so it shows the face colour of the group around
    // it.
    EXPECT_EQ(valueW->color(), flColor(colors::BtnFace));

    // An auto-size label is as large as its text.
    Fl_Widget* captionW = backend.widgetOf(caption);
    ASSERT_NE(captionW, nullptr);
    EXPECT_EQ(captionW->x(), 18);
    EXPECT_EQ(captionW->y(), 80);
    EXPECT_GT(captionW->w(), 20);
    EXPECT_GE(captionW->h(), 11);
    EXPECT_EQ(captionW->labelsize(), 11);  // 8 pt at 96 dpi

    auto* editW = as<Fl_Input>(backend.widgetOf(edit));
    ASSERT_NE(editW, nullptr);
    EXPECT_STREQ(editW->value(), "1000");
    EXPECT_EQ(editW->x(), 18);
    EXPECT_EQ(editW->y(), 120);
    EXPECT_EQ(editW->color(), flColor(colors::White));  // an edit's default colour is the window's

    auto* checkW = as<Fl_Check_Button>(backend.widgetOf(check));
    ASSERT_NE(checkW, nullptr);
    EXPECT_STREQ(checkW->label(), "Stay On Top");
    EXPECT_EQ(checkW->value(), 0);

    auto* comboW = as<Fl_Input_Choice>(backend.widgetOf(combo));
    ASSERT_NE(comboW, nullptr);
    EXPECT_STREQ(comboW->value(), "TLSv1");
    EXPECT_EQ(comboW->menubutton()->size(), 4);  // three items and the end mark
    EXPECT_STREQ(comboW->menubutton()->menu()[1].label(), "SSLv2");

    auto* okW = as<Fl_Button>(backend.widgetOf(ok));
    ASSERT_NE(okW, nullptr);
    EXPECT_STREQ(okW->label(), "OK");
    // The access key of "&OK" becomes Alt with the lower-case letter, which is how FLTK names the
    // key.
    EXPECT_EQ(okW->shortcut(), FL_ALT | 'o');
    EXPECT_EQ(okW->x(), 220);
    EXPECT_EQ(okW->w(), 75);

    auto* gridW = as<Fl_Table>(backend.widgetOf(grid));
    ASSERT_NE(gridW, nullptr);
    EXPECT_EQ(gridW->rows(), 3);
    EXPECT_EQ(gridW->cols(), 3);
    EXPECT_EQ(gridW->col_width(0), 65);   // 64 and the grid line
    EXPECT_EQ(gridW->col_width(1), 101);  // 100 and the grid line

    auto* trackW = as<Fl_Slider>(backend.widgetOf(track));
    ASSERT_NE(trackW, nullptr);
    EXPECT_EQ(trackW->value(), 30);
    EXPECT_EQ(trackW->maximum(), 90);

    // The widgets follow the model.
    value.setCaption("45");
    EXPECT_STREQ(valueW->label(), "45");
    value.setColor(colors::Yellow);
    EXPECT_EQ(valueW->color(), flColor(colors::Yellow));
    value.setFontSize(12);
    // 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(valueW->labelsize(), 16);
    group.setBounds(Rect{20, 30, 200, 150});
    EXPECT_EQ(groupW->x(), 20);
    // The group moved by 10 in both directions and its children must move along, though their own
    // bounds did not change: x is 20 + 8 = 28, y is 30 + 16 = 46, and the edit's y is 30 + 100 =
    // 130.
    EXPECT_EQ(valueW->x(), 28);
    EXPECT_EQ(valueW->y(), 46);
    EXPECT_EQ(editW->y(), 130);
    group.setColor(colors::Navy);
    EXPECT_EQ(groupW->color(), flColor(colors::Navy));
    EXPECT_EQ(captionW->color(), flColor(colors::Navy));  // a label takes its parent's colour
    EXPECT_EQ(valueW->color(), flColor(colors::Yellow));  // unless it has its own
    check.setChecked(true);
    EXPECT_EQ(checkW->value(), 1);
    combo.setItemIndex(0);
    EXPECT_STREQ(comboW->value(), "None");
    combo.setItems({"English", "Deutsch"});
    // Two items and the end mark: the old three items must be gone, not added to.
    EXPECT_EQ(comboW->menubutton()->size(), 3);
    track.setPosition(60);
    EXPECT_EQ(trackW->value(), 60);
    grid.setColWidth(2, 30);
    EXPECT_EQ(gridW->col_width(2), 31);
    edit.setEnabled(false);
    EXPECT_FALSE(editW->active());
    value.setVisible(false);
    EXPECT_FALSE(valueW->visible());
    form.setCaption("Renamed");
    EXPECT_STREQ(window->label(), "Renamed");
    form.setClientSize(420, 310);
    EXPECT_EQ(window->w(), 420);
    EXPECT_EQ(window->h(), 310);
    settle();
    form.hide();
    EXPECT_FALSE(window->shown());
}

// Covers the offsets that the menu bar and the tab strip add to a control's place, and the
// agreement between the model's active page and Fl_Tabs in both directions.
TEST_F(FltkBackendTest, TabsMenuBarAndHiddenTabs) {
    Form form(nullptr, "MainForm", "TMainForm");
    form.setClientSize(305, 385);
    MainMenu& menu = form.make<MainMenu>("MainMenu1");
    MenuItem& setup = form.make<MenuItem>("SetupMenu");
    setup.caption = "Setup(&S)";
    menu.items.push_back(&setup);
    form.menu = &menu;
    auto& pages = add<PageControl>(form, form, "Pages", Rect{4, 4, 297, 348});
    auto& monitor = form.make<TabSheet>("MonitorTab");
    monitor.setParent(&pages);
    monitor.setCaption("Monitor");
    auto& raid = form.make<TabSheet>("RAIDTab");
    raid.setParent(&pages);
    raid.setCaption("RAID");
    auto& temp = add<GroupBox>(form, monitor, "TempGBox", Rect{6, 4, 277, 88});
    auto& grid = add<StringGrid>(form, raid, "StringGrid1", Rect{8, 8, 260, 80}, 3, 3);
    pages.setActivePage(&monitor);
    form.show();
    settle();

    // The menu bar sits above the client area, which keeps its design size.
    auto* window = as<Fl_Window>(backend.widgetOf(form));
    ASSERT_NE(window, nullptr);
    // The client height of 385 stays free for the controls, so the window grows by the bar's 20
    // pixels and each top-level control moves down by the same amount.
    EXPECT_EQ(window->h(), 385 + 20);
    auto* tabs = as<Fl_Tabs>(backend.widgetOf(pages));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->y(), 20 + 4);
    EXPECT_EQ(tabs->children(), 2);
    EXPECT_EQ(tabs->value(), backend.widgetOf(monitor));
    // A sheet without bounds of its own sits where the original puts it.
    EXPECT_EQ(backend.widgetOf(temp)->x(), 4 + 4 + 6);
    // The parts of the sum are the menu bar (20), the page control's top (4), the sheet's offset
    // below the tabs (24) and the group's own top (4), 52 in all. Across, the page control, the
    // sheet's inset and the group's left add up to 14.
    EXPECT_EQ(backend.widgetOf(temp)->y(), 20 + 4 + 24 + 4);
    // The RAID sheet is not the active one here, yet its contents already have widgets.
    EXPECT_EQ(backend.widgetOf(grid)->parent(), backend.widgetOf(raid));

    pages.setActivePage(&raid);
    EXPECT_EQ(tabs->value(), backend.widgetOf(raid));
    // The sheet being hidden is the active one, so the remaining sheet has to take over; Fl_Tabs
    // must not be left pointing at a removed child.
    raid.setTabVisible(false);
    EXPECT_EQ(tabs->children(), 1);
    EXPECT_EQ(tabs->value(), backend.widgetOf(monitor));
    raid.setTabVisible(true);
    EXPECT_EQ(tabs->children(), 2);
    // The sheet comes back in its old second place.
    EXPECT_EQ(tabs->child(1), backend.widgetOf(raid));

    // Clicking a tab (the Fl_Tabs callback) changes the model's page.
    tabs->value(backend.widgetOf(monitor));
    // Setting value() changes just the widget. The callback is what tells the backend that a user
    // did it, so both steps are needed to act out a click.
    tabs->do_callback();
    EXPECT_EQ(pages.activePage(), &monitor);
    settle();
}

// Text goes through FLTK's keyboard dispatch. For the other controls the test does what FLTK does
// on a click or drag: it first changes the widget's value, then runs its callback, and looks at
// what the model made of it.
TEST_F(FltkBackendTest, UserInputReachesTheModel) {
    Form form(nullptr, "Dialog", "TForm");
    form.setClientSize(300, 200);
    auto& edit = add<Edit>(form, form, "Edit", Rect{8, 8, 120, 21});
    edit.onKeyPress = [](Control&, char& key) {
        if (key == 'x') key = 0;  // a filter that drops keys
    };
    auto& port = add<Edit>(form, form, "Port", Rect{8, 40, 120, 21});
    port.digitsOnly = true;
    auto& button = add<Button>(form, form, "Button", Rect{150, 8, 75, 25});
    int clicks = 0;
    button.onClick = [&](Control&) { ++clicks; };
    auto& check = add<CheckBox>(form, form, "Check", Rect{150, 40, 100, 17});
    int checkClicks = 0;
    check.onClick = [&](Control&) { ++checkClicks; };
    auto& combo = add<ComboBox>(form, form, "Combo", Rect{8, 70, 120, 21});
    combo.setItems({"None", "SSLv2", "TLSv1"});
    auto& track = add<TrackBar>(form, form, "Track", Rect{8, 100, 150, 40});
    track.max = 90;
    auto& link = add<Label>(form, form, "Link", Rect{8, 150, 0, 0});
    link.setCaption("PCName_lbl");
    int doubleClicks = 0;
    link.onDblClick = [&](Control&) { ++doubleClicks; };
    int closeQueries = 0;
    form.onCloseQuery = [&](Form&, bool& canClose) {
        ++closeQueries;
        canClose = false;
    };
    form.show();
    settle();
    auto* window = as<Fl_Window>(backend.widgetOf(form));
    ASSERT_NE(window, nullptr);

    // Typed keys pass the model's filter; the widget shows what the model kept.
    auto* editW = as<Fl_Input>(backend.widgetOf(edit));
    ASSERT_NE(editW, nullptr);
    // Typed keys go to FLTK's focus widget, so the focus is set and checked first; otherwise a
    // failure below could mean that the keys went elsewhere.
    Fl::focus(editW);
    ASSERT_EQ(Fl::focus(), editW);
    // Of "axbx" the filter drops both x, which leaves "ab". The widget is checked too, since it
    // must not keep a character that the model refused.
    typeText(window, "axbx");
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_STREQ(editW->value(), "ab");
    typeKey(window, FL_BackSpace, "\b");
    EXPECT_EQ(edit.text(), "a");
    EXPECT_STREQ(editW->value(), "a");

    auto* portW = as<Fl_Input>(backend.widgetOf(port));
    ASSERT_NE(portW, nullptr);
    Fl::focus(portW);
    typeText(window, "4a65");
    EXPECT_EQ(port.text(), "465");
    EXPECT_STREQ(portW->value(), "465");

    backend.widgetOf(button)->do_callback();
    EXPECT_EQ(clicks, 1);

    auto* checkW = as<Fl_Check_Button>(backend.widgetOf(check));
    ASSERT_NE(checkW, nullptr);
    checkW->value(1);  // FLTK toggles the box, then calls back
    checkW->do_callback();
    EXPECT_TRUE(check.checked());
    EXPECT_EQ(checkClicks, 1);
    check.setEnabled(false);  // a disabled box refuses: the widget follows the model
    checkW->value(0);
    // Calling do_callback() directly gets past FLTK's own refusal to send clicks to an inactive
    // widget, so here the model's refusal is what counts, and the backend must set the widget back
    // from 0 to 1.
    checkW->do_callback();
    EXPECT_TRUE(check.checked());
    EXPECT_EQ(checkW->value(), 1);

    auto* comboW = as<Fl_Input_Choice>(backend.widgetOf(combo));
    ASSERT_NE(comboW, nullptr);
    // Choosing from the list goes through the menu button and typing goes through the input, two
    // separate FLTK callbacks that must lead to the same model state.
    comboW->menubutton()->value(1);
    comboW->menubutton()->do_callback();
    EXPECT_EQ(combo.itemIndex(), 1);
    EXPECT_EQ(combo.text(), "SSLv2");
    EXPECT_STREQ(comboW->value(), "SSLv2");
    comboW->input()->value("TLSv1");
    comboW->input()->do_callback();
    // Typed text that equals an item selects it, here index 2. Text that matches none keeps the
    // text and sets the index to -1.
    EXPECT_EQ(combo.itemIndex(), 2);
    comboW->input()->value("TLSv9");
    comboW->input()->do_callback();
    EXPECT_EQ(combo.itemIndex(), -1);
    EXPECT_EQ(combo.text(), "TLSv9");

    auto* trackW = as<Fl_Slider>(backend.widgetOf(track));
    ASSERT_NE(trackW, nullptr);
    trackW->value(40);
    trackW->do_callback();
    EXPECT_EQ(track.position(), 40);

    Fl_Widget* linkW = backend.widgetOf(link);
    ASSERT_NE(linkW, nullptr);
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    // FLTK counts the clicks that follow the first, so 1 means a double click and 0 a single one.
    Fl::e_clicks = 1;
    EXPECT_EQ(linkW->handle(FL_PUSH), 1);
    EXPECT_EQ(doubleClicks, 1);
    // The click count is global; left at 1, a later press in this process could pass for a double
    // click.
    Fl::e_clicks = 0;

    // The close box asks the model; FLTK never hides the window by itself.
    window->do_callback();
    EXPECT_EQ(closeQueries, 1);
    EXPECT_TRUE(form.visible());
    EXPECT_TRUE(window->shown());
    // Without a query handler nothing objects to closing, so the same callback now hides both the
    // form and its window.
    form.onCloseQuery = nullptr;
    window->do_callback();
    EXPECT_FALSE(form.visible());
    EXPECT_FALSE(window->shown());
}

// messageBox() does not return until it is answered, so the answer must come from inside its own
// event loop: the posted call starts the presser, and the presser clicks once the ticker has shown
// that timers still fire.
TEST_F(FltkBackendTest, MessageBoxKeepsTimersTickingAndTakesTheAnswer) {
    int ticks = 0;
    Timer ticker(nullptr, "Ticker", 10);
    ticker.setOnTimer([&](Timer&) { ++ticks; });

    bool openWhenPosted = false;
    std::string shownCaption;
    std::string press = "No";
    // Created switched off, so that it starts just when a test step enables it.
    Timer presser(nullptr, "Presser", 20, false);
    presser.setOnTimer([&](Timer& t) {
        Fl_Window* box = backend.messageBoxWindow();
        // Waiting for three ticks makes the box itself the proof: if timers stood still while it
        // was open, no button would ever be pressed.
        if (box == nullptr || ticks < 3) return;
        // Switched off before the click, so that each box gets one answer and the timer cannot
        // fire again during the callback.
        t.setEnabled(false);
        shownCaption = box->label();
        if (press == "close") {
            box->do_callback();  // the close box
        } else if (Fl_Button* b = buttonLabelled(box, press)) {
            b->do_callback();
        }
    });
    app.post([&] {
        Fl_Window* box = backend.messageBoxWindow();
        // Posted work has to wait for an event loop, and the first one to run is that of the box,
        // so the box must already be on the screen here.
        openWhenPosted = box != nullptr && box->shown();
        presser.setEnabled(true);
    });

    const int answer =
        app.messageBox("Exit the monitor?", "QMV ORVESTA", mb::YesNo | mb::IconQuestion);
    EXPECT_EQ(answer, mb::IdNo);
    EXPECT_TRUE(openWhenPosted);
    EXPECT_EQ(shownCaption, "QMV ORVESTA");
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(backend.messageBoxWindow(), nullptr);

    press = "Yes";
    // The count starts again for each box; otherwise the old ticks would let the presser answer at
    // once.
    ticks = 0;
    presser.setEnabled(true);
    EXPECT_EQ(app.messageBox("Exit?", "QMV", mb::YesNo), mb::IdYes);

    press = "close";
    ticks = 0;
    presser.setEnabled(true);
    // Closing a box with Yes and No counts as No. The next box has just an OK button, and closing
    // it counts as OK.
    EXPECT_EQ(app.messageBox("Exit?", "QMV", mb::YesNo), mb::IdNo);
    ticks = 0;
    presser.setEnabled(true);
    EXPECT_EQ(app.messageBox("Saved.", "QMV", mb::Ok | mb::IconInformation), mb::IdOk);
}

// Checks the owner and the stay-on-top state that X knows for a dialog and for a message box
// opened from it, then repeats it for the dialog with an owner that is not on top and with no
// visible owner.
TEST_F(FltkBackendTest, ModalFormsAndMessageBoxesBelongToTheirOwner) {
    Form mainForm(nullptr, "MainForm", "TMainForm");
    mainForm.setClientSize(200, 100);
    mainForm.setTopMost(true);
    app.mainForm = &mainForm;
    mainForm.show();
    settle();
    const ::Window mainXid = fl_xid(as<Fl_Window>(backend.widgetOf(mainForm)));

    Form dialog(nullptr, "KRSetForm", "TKRSetForm");
    dialog.setClientSize(150, 80);
    ::Window dialogXid = 0;
    ::Window dialogOwner = 0;
    bool dialogAbove = false;
    ::Window boxOwner = 0;
    bool boxAbove = false;
    int answer = 0;
    Timer inspect(nullptr, "Inspect", 20);
    // This handler is entered a second time while its first call still waits. The first call finds
    // no box, reads the dialog's properties and opens the box; the box's loop fires the timer
    // again, and that inner call reads the box and presses OK. The outer call then goes on and
    // ends the dialog.
    inspect.setOnTimer([&](Timer& t) {
        if (Fl_Window* box = backend.messageBoxWindow()) {
            boxOwner = transientFor(fl_xid(box));
            boxAbove = hasAboveState(fl_xid(box));
            buttonLabelled(box, "OK")->do_callback();
            return;
        }
        t.setEnabled(false);
        dialogXid = fl_xid(as<Fl_Window>(backend.widgetOf(dialog)));
        dialogOwner = transientFor(dialogXid);
        dialogAbove = hasAboveState(dialogXid);
        // A message box from the dialog belongs to the dialog.
        t.setEnabled(true);
        answer = app.messageBox("Saved.", "QMV", mb::Ok);
        t.setEnabled(false);
        // A result other than zero ends showModal() and becomes its return value.
        dialog.modalResult = 1;
    });
    EXPECT_EQ(dialog.showModal(), 1);
    EXPECT_EQ(dialogOwner, mainXid);
    EXPECT_TRUE(dialogAbove);  // above its stay-on-top owner
    EXPECT_EQ(answer, mb::IdOk);
    EXPECT_EQ(boxOwner, dialogXid);
    EXPECT_TRUE(boxAbove);

    // With its owner not on top, a modal form is not put on top either; with
    // no window on the screen it has no owner.
    mainForm.setTopMost(false);
    inspect.setOnTimer([&](Timer& t) {
        t.setEnabled(false);
        const ::Window xid = fl_xid(as<Fl_Window>(backend.widgetOf(dialog)));
        dialogOwner = transientFor(xid);
        dialogAbove = hasAboveState(xid);
        dialog.modalResult = 1;
    });
    // The previous handler left the timer off, and without it nothing would end the modal loop.
    inspect.setEnabled(true);
    dialog.showModal();
    EXPECT_EQ(dialogOwner, mainXid);
    EXPECT_FALSE(dialogAbove);
    mainForm.hide();
    inspect.setEnabled(true);
    dialog.showModal();
    EXPECT_EQ(dialogOwner, 0u);
    // The main form is a local variable and goes away before app does, so the pointer must not
    // stay behind.
    app.mainForm = nullptr;
}

TEST_F(FltkBackendTest, OpacityAndStayOnTopReachTheXWindow) {
    Form form(nullptr, "MainForm", "TMainForm");
    form.setClientSize(200, 100);
    form.setTopMost(true);
    form.show();
    settle();
    auto* window = as<Fl_Window>(backend.widgetOf(form));
    ASSERT_NE(window, nullptr);
    ::Window xid = fl_xid(window);
    ASSERT_NE(xid, 0u);
    EXPECT_TRUE(hasAboveState(xid));
    // A form that is not layered has no opacity property at all, which window managers take as
    // opaque.
    EXPECT_EQ(opacityProperty(xid), -1);

    form.setLayered(true);
    form.setAlpha(128);
    // The 0 to 255 alpha is spread over 32 bits. 0xFFFFFFFF / 255 is exactly 0x01010101, so 128
    // gives 0x80808080. Multiplying as unsigned long long avoids an overflow in 32 bits.
    EXPECT_EQ(opacityProperty(xid), static_cast<long long>(128ull * 0xFFFFFFFFull / 255));
    form.setAlpha(255);
    EXPECT_EQ(opacityProperty(xid), -1);

    // Set while hidden, applied to the new X window when shown again.
    form.setAlpha(25);
    form.hide();
    form.show();
    settle();
    // FLTK destroys the X window on hide and makes a new one on show. The Fl_Window object is
    // still the same, but the old id is dead, so it is read again.
    xid = fl_xid(window);
    ASSERT_NE(xid, 0u);
    EXPECT_EQ(opacityProperty(xid), static_cast<long long>(25ull * 0xFFFFFFFFull / 255));
    EXPECT_TRUE(hasAboveState(xid));
    form.setLayered(false);
    // The alpha value is still 25; dropping the layered state alone must remove the property.
    EXPECT_EQ(opacityProperty(xid), -1);
}

// Follows the life of widgets through three cases: changes made while the form has no X window, a
// control destroyed under a shown form, and a control added after the form was shown.
TEST_F(FltkBackendTest, SurvivesHiddenChangesAndDestroyedControls) {
    Form form(nullptr, "Dialog", "TForm");
    form.setClientSize(300, 200);
    auto& group = add<GroupBox>(form, form, "Group", Rect{10, 10, 200, 120});
    auto& label = add<Label>(form, group, "Label", Rect{8, 20, 100, 20});
    label.autoSize = false;
    label.setCaption("before");
    form.show();
    settle();

    form.hide();
    label.setCaption("while hidden");
    group.setBounds(Rect{20, 30, 200, 120});
    form.show();
    settle();
    Fl_Widget* labelW = backend.widgetOf(label);
    ASSERT_NE(labelW, nullptr);
    EXPECT_STREQ(labelW->label(), "while hidden");
    // The place combines the group's new position with the label's own: 20 + 8 = 28 and 30 + 20 =
    // 50.
    EXPECT_EQ(labelW->x(), 28);
    EXPECT_EQ(labelW->y(), 50);

    // A control owned elsewhere goes away while its form shows it.
    auto owner = std::make_unique<Component>(nullptr, "Owner", "TComponent");
    // Owner and parent differ here on purpose: the button is shown in the group, but its life ends
    // with the separate owner component, while the form and group live on.
    auto& doomed = owner->make<Button>("Doomed");
    int doomedClicks = 0;
    doomed.onClick = [&](Control&) { ++doomedClicks; };
    doomed.setParent(&group);
    doomed.setBounds(Rect{8, 60, 75, 25});
    label.setCaption("changed");  // the peer notices the new control
    Fl_Widget* doomedW = backend.widgetOf(doomed);
    ASSERT_NE(doomedW, nullptr);
    doomedW->do_callback();
    EXPECT_EQ(doomedClicks, 1);
    owner.reset();
    doomedW->do_callback();  // the widget outlives the control for a moment: harmless
    EXPECT_EQ(doomedClicks, 1);
    label.setCaption("after");  // the next change drops the widget
    settle();
    // Just the label is left in the group, so the dead button's widget has really been taken out,
    // not merely hidden.
    EXPECT_EQ(backend.widgetOf(group)->as_group()->children(), 1);
    EXPECT_STREQ(labelW->label(), "after");

    // Controls added later appear; a form shown again keeps working.
    auto& extra = add<CheckBox>(form, form, "Extra", Rect{220, 10, 70, 17});
    extra.setCaption("Extra");
    ASSERT_NE(backend.widgetOf(extra), nullptr);
    EXPECT_EQ(backend.widgetOf(extra)->x(), 220);
    form.hide();
    form.show();
    settle();
    EXPECT_TRUE(as<Fl_Window>(backend.widgetOf(form))->shown());
}

// popup() runs its own loop until the menu closes. The ticker therefore both proves that timers go
// on and, at its third tick, sends the key that picks an item.
TEST_F(FltkBackendTest, PopupMenuRunsTheChosenItemWhileTimersTick) {
    Form form(nullptr, "MainForm", "TMainForm");
    PopupMenu& menu = form.make<PopupMenu>("PopupMenu");
    MenuItem& monitor = form.make<MenuItem>("MonitorPopup");
    monitor.caption = "&Monitor";
    MenuItem& exitItem = form.make<MenuItem>("ExitPopup");
    exitItem.caption = "&Exit";
    menu.items = {&monitor, &exitItem};
    std::string chosen;
    monitor.onClick = [&](MenuItem&) { chosen = "monitor"; };
    exitItem.onClick = [&](MenuItem&) { chosen = "exit"; };
    int ticks = 0;
    bool openSeen = false;
    Timer ticker(nullptr, "Ticker", 10);
    ticker.setOnTimer([&](Timer& t) {
        ++ticks;
        if (ticks < 3) return;
        // Switched off before the key is sent, so that the key goes out just once.
        t.setEnabled(false);
        openSeen = menu.isOpen;
        // The key of "&Exit", through FLTK's dispatch to the open menu.
        typeKey(Fl::first_window(), 'e', "e");
    });
    // Returns after the menu has closed, so the chosen item's handler has run by the time the
    // checks below read its result.
    menu.popup(100, 100);
    EXPECT_TRUE(openSeen);
    EXPECT_GE(ticks, 3);
    EXPECT_FALSE(menu.isOpen);
    EXPECT_EQ(chosen, "exit");
}

TEST_F(FltkBackendTest, TrayIconDocksIntoASystemTrayOrStandsAlone) {
    // Xvfb has no window manager: the whole screen is the work area.
    const ScreenInfo screen = backend.screen();
    EXPECT_EQ(screen.width, DisplayWidth(fl_display, fl_screen));
    EXPECT_EQ(screen.height, DisplayHeight(fl_display, fl_screen));
    EXPECT_FALSE(screen.hasTaskbar);

    // A stand-in system tray on a connection of its own.
    Display* trayDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(trayDisplay, nullptr);
    const int screenNumber = DefaultScreen(trayDisplay);
    const ::Window trayOwner = XCreateSimpleWindow(
        trayDisplay, RootWindow(trayDisplay, screenNumber), 0, 0, 1, 1, 0, 0, 0);
    // A system tray is found through a selection named after the screen, for example
    // _NET_SYSTEM_TRAY_S0 for screen 0; whoever owns that selection is the tray.
    const std::string selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    const Atom selection = XInternAtom(trayDisplay, selectionName.c_str(), 0);
    XSetSelectionOwner(trayDisplay, selection, trayOwner, CurrentTime);
    // The backend asks over a different connection. Without the sync the server might not have
    // seen the new owner yet, and the icon would find no tray.
    XSync(trayDisplay, 0);

    backend.trayChanged(TrayIconState{true, true, "QMV ORVESTA"});
    EXPECT_TRUE(backend.trayDocked());
    Fl_Window* icon = backend.trayWindow();
    ASSERT_NE(icon, nullptr);
    const ::Window iconXid = fl_xid(icon);

    const Atom opcode = XInternAtom(trayDisplay, "_NET_SYSTEM_TRAY_OPCODE", 0);
    // The tray's connection is not the loop's: a timer looks at it while the
    // loop waits.
    bool dockRequested = false;
    Timer trayReader(nullptr, "TrayReader", 10);
    trayReader.setOnTimer([&](Timer&) {
        // XNextEvent blocks on an empty queue, which would stop the application's loop, so it is
        // called just while events are pending.
        while (XPending(trayDisplay) > 0) {
            XEvent event;
            XNextEvent(trayDisplay, &event);
            // A dock request is a client message with the tray's opcode, 0 for "dock" in the
            // second value and the icon's window in the third. Checking the window makes sure that
            // the right one asks to be docked.
            if (event.type == ClientMessage && event.xclient.message_type == opcode &&
                event.xclient.data.l[1] == 0 &&
                static_cast<::Window>(event.xclient.data.l[2]) == iconXid) {
                dockRequested = true;
            }
        }
    });
    // Runs the loop until the request has been seen and gives up after two seconds, so a missing
    // request fails the test instead of hanging it.
    EXPECT_TRUE(app.runUntil([&] { return dockRequested; }, 2000));
    // The timer's handler uses trayDisplay, so it must be off before that connection is closed
    // below.
    trayReader.setEnabled(false);

    // The mouse on the icon reaches the program with the system's messages.
    std::vector<int> messages;
    backend.onTrayMouse = [&](int message) { messages.push_back(message); };
    ASSERT_GT(icon->children(), 0);
    Fl_Widget* iconBox = icon->child(0);
    EXPECT_STREQ(iconBox->tooltip(), "QMV ORVESTA");
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_clicks = 0;
    iconBox->handle(FL_PUSH);  // a single click: nothing
    Fl::e_clicks = 1;
    iconBox->handle(FL_PUSH);
    Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
    iconBox->handle(FL_PUSH);
    iconBox->handle(FL_RELEASE);
    // Four events give two messages: none for the single click, one for the double click, and one
    // for the press and release of the right button together.
    EXPECT_EQ(messages, (std::vector<int>{0x0203, 0x0205}));

    // The tray goes away: the icon stands alone in the bottom-right corner.
    XDestroyWindow(trayDisplay, trayOwner);
    XSync(trayDisplay, 0);
    XCloseDisplay(trayDisplay);
    // The tray's window is gone and with it the owner of the selection. This change of state is
    // where the backend has to notice that and move the icon to a window of its own.
    backend.trayChanged(TrayIconState{true, false, "QMV ORVESTA - alarm"});
    EXPECT_FALSE(backend.trayDocked());
    icon = backend.trayWindow();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->shown());
    // The icon keeps a gap of two pixels to the right and bottom edges of the screen.
    EXPECT_EQ(icon->x() + icon->w(), screen.width - 2);
    EXPECT_EQ(icon->y() + icon->h(), screen.height - 2);
    EXPECT_TRUE(hasAboveState(fl_xid(icon)));
    EXPECT_STREQ(icon->child(0)->tooltip(), "QMV ORVESTA - alarm");
    settle();

    backend.trayChanged(TrayIconState{false, true, ""});
    EXPECT_EQ(backend.trayWindow(), nullptr);
    settle();
}

TEST_F(FltkBackendTest, TaskbarIsWhereTheWorkAreaEnds) {
    struct Case {
        const char* panel;
        Rect work;
        bool hasTaskbar;
        Rect taskbar;
    };
    const Rect screen{0, 0, 1280, 1024};
    // The taskbar is the strip between the screen and the work area. For "bottom" that is 1024 -
    // 994 = 30 pixels from y = 994. With strips on two sides the thicker one wins: 20 at the top
    // against 1024 - (20 + 964) = 40 at the bottom. Without any strip the taskbar is a rectangle
    // of no height on the bottom edge.
    const Case cases[] = {
        {"none", {0, 0, 1280, 1024}, false, {0, 1024, 1280, 0}},
        {"bottom", {0, 0, 1280, 994}, true, {0, 994, 1280, 30}},
        {"top", {0, 26, 1280, 998}, true, {0, 0, 1280, 26}},
        {"left", {48, 0, 1232, 1024}, true, {0, 0, 48, 1024}},
        {"right", {0, 0, 1232, 1024}, true, {1232, 0, 48, 1024}},
        // A thin top bar and a dock at the bottom: the dock is the taskbar.
        {"top and bottom", {0, 20, 1280, 964}, true, {0, 984, 1280, 40}},
    };
    for (const Case& c : cases) {
        // A pure calculation on two rectangles, so panel layouts can be tried that the test's X
        // server does not have.
        const ScreenInfo info = FltkBackend::screenFrom(screen, c.work);
        EXPECT_EQ(info.width, 1280) << c.panel;
        EXPECT_EQ(info.height, 1024) << c.panel;
        EXPECT_EQ(info.hasTaskbar, c.hasTaskbar) << c.panel;
        EXPECT_EQ(info.taskbar, c.taskbar) << c.panel;
    }

    // The real screen: its size is the whole screen, the panel comes from the
    // work area the window manager publishes.
    const int w = DisplayWidth(fl_display, fl_screen);
    const int h = DisplayHeight(fl_display, fl_screen);
    setWorkArea(Rect{0, 30, w, h - 30});
    ScreenInfo info = backend.screen();
    EXPECT_EQ(info.width, w);
    EXPECT_EQ(info.height, h);
    EXPECT_TRUE(info.hasTaskbar);
    EXPECT_EQ(info.taskbar, (Rect{0, 0, w, 30}));
    setWorkArea(Rect{40, 0, w - 40, h});
    EXPECT_EQ(backend.screen().taskbar, (Rect{0, 0, 40, h}));
    // The property belongs to the root window, not to this test. Left in place, it would give the
    // tests that follow a panel that does not exist.
    setWorkArea(Rect{});
    EXPECT_FALSE(backend.screen().hasTaskbar);
}

TEST_F(FltkBackendTest, PopupMenuOpensInsideTheWorkArea) {
    const int w = DisplayWidth(fl_display, fl_screen);
    const int h = DisplayHeight(fl_display, fl_screen);
    setWorkArea(Rect{0, 0, w, h - 30});
    Form form(nullptr, "MainForm", "TMainForm");
    PopupMenu& menu = form.make<PopupMenu>("PopupMenu");
    for (const char* caption : {"&Monitor", "&Setup", "&About", "E&xit"}) {
        MenuItem& item = form.make<MenuItem>(caption);
        item.caption = caption;
        menu.items.push_back(&item);
    }
    // At the tray icon in the bottom-right corner, just above the panel.
    const int px = w - 5;
    // The panel takes the last 30 pixels, so this point lies two pixels above it, and a menu
    // opened downwards from here would cover the panel.
    const int py = h - 32;
    Rect open{};
    Timer look(nullptr, "Look", 20);
    look.setOnTimer([&](Timer& t) {
        t.setEnabled(false);
        // The form is never shown, so the first window FLTK knows is the open menu. Its place is
        // copied now because the window is gone when popup() returns.
        Fl_Window* shown = Fl::first_window();
        open = Rect{shown->x(), shown->y(), shown->w(), shown->h()};
        // Escape closes the menu without choosing an item; without it popup() would go on waiting.
        typeKey(shown, FL_Escape, "");
    });
    menu.popup(px, py);
    setWorkArea(Rect{});
    // Four items of more than 12 pixels each: this rules out an empty or collapsed window, which
    // would pass the position checks below too easily.
    EXPECT_GT(open.height, 4 * 12);
    EXPECT_LE(open.left + open.width, w);
    EXPECT_LE(open.top + open.height, h - 30);
    // Above and left of the pointer: the pointer is on none of the items.
    EXPECT_LE(open.top + open.height, py);
    // The lower limit matters as well: the menu has to end within eight pixels above the pointer,
    // not just somewhere higher up.
    EXPECT_GE(open.top + open.height, py - 8);
    EXPECT_LE(open.left + open.width, px);

    EXPECT_EQ(FltkBackend::placeMenu(10, 10, 100, 80, Rect{0, 0, 800, 600}),
              (Rect{10, 10, 100, 80}));
    // The menu would reach 890 and 670, past the work area's 800 and 600, so it opens to the other
    // side of the pointer: 790 - 100 = 690 and 590 - 80 = 510. In the case before it there is
    // room, and it starts at the pointer.
    EXPECT_EQ(FltkBackend::placeMenu(790, 590, 100, 80, Rect{0, 0, 800, 600}),
              (Rect{690, 510, 100, 80}));
    // A menu of 800 pixels fits neither below nor above in a work area of 600. Its top then stays
    // on the work area's top edge, 20, so that the first items can be reached; across there is
    // room, and x stays at 50.
    EXPECT_EQ(FltkBackend::placeMenu(50, 590, 100, 800, Rect{0, 20, 800, 600}),
              (Rect{50, 20, 100, 800}));
}

TEST_F(FltkBackendTest, StandInTrayIconKeepsClearOfTheProgramsWindows) {
    // No system tray runs: the icon stands alone in the corner.
    backend.trayChanged(TrayIconState{true, true, "QMV ORVESTA"});
    Fl_Window* icon = backend.trayWindow();
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(backend.trayDocked());
    // Remembered as the place the icon has to return to once the popup is gone.
    const Rect corner{icon->x(), icon->y(), icon->w(), icon->h()};

    // The alarm popup comes up in the same corner.
    Form popup(nullptr, "MessageForm", "TMessageForm");
    popup.borderStyle = BorderStyle::None;
    const int w = DisplayWidth(fl_display, fl_screen);
    const int h = DisplayHeight(fl_display, fl_screen);
    popup.setBounds(Rect{w - 250, h - 100, 250, 100});
    popup.show();
    settle();
    EXPECT_EQ(icon->x(), corner.left);
    EXPECT_LE(icon->y() + icon->h(), h - 100);
    popup.setBounds(Rect{w - 250, h - 150, 250, 150});
    // Read directly after the resize, without settle(): the icon has to give way in the same call
    // that makes the popup taller.
    EXPECT_LE(icon->y() + icon->h(), h - 150);
    popup.hide();
    EXPECT_EQ(icon->y(), corner.top);
    backend.trayChanged(TrayIconState{false, true, ""});
    settle();
}

// A label of fixed size has two ways to take a long text: wrapping at the design size when the
// height allows it, or a smaller font on one line. The status label must shrink and the note must
// wrap.
TEST_F(FltkBackendTest, LabelsAlignAndFitLongTexts) {
    Form form(nullptr, "Form1", "TForm1");
    form.setClientSize(402, 260);
    auto& status = add<Label>(form, form, "Status_lbl", Rect{8, 16, 385, 57});
    status.autoSize = false;
    status.alignment = Alignment::Center;
    qmv::platform::Font big;
    big.size = 24;
    status.setFont(big);
    status.setCaption("Get Information");
    auto& note = add<Label>(form, form, "Note", Rect{8, 100, 120, 40});
    note.autoSize = false;
    note.alignment = Alignment::Right;
    note.setCaption("A text that needs two lines here");
    form.show();
    settle();

    auto measured = [](Fl_Widget* w) {
        fl_font(w->labelfont(), w->labelsize());
        // fl_measure breaks lines at the width it is given, and a width of 0 means no wrapping.
        // Passing the widget's width just for wrapping labels measures each text the way it is
        // drawn.
        int tw = (w->align() & FL_ALIGN_WRAP) != 0 ? w->w() : 0;
        int th = 0;
        fl_measure(w->label(), tw, th, 0);
        return Rect{0, 0, tw, th};
    };
    Fl_Widget* statusW = backend.widgetOf(status);
    EXPECT_EQ(statusW->labelsize(), 32);  // 24 pt fits as it is
    EXPECT_LE(measured(statusW).width, 385);
    // FLTK centres a label when neither side is set, so centring shows as the absence of both
    // flags.
    EXPECT_EQ(statusW->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT), 0u);  // centred
    // The firmware text is too long for one line and for two: a smaller font.
    status.setCaption("Firmware Version = V0.1.0.1 Date = 9/15");
    EXPECT_LT(statusW->labelsize(), 32);
    // The font may shrink to fit, but the text has to stay readable: with 32 as the design size,
    // the result lies between 20 and 31 pixels.
    EXPECT_GE(statusW->labelsize(), 20);
    EXPECT_LE(measured(statusW).width, 385);
    EXPECT_EQ(statusW->align() & FL_ALIGN_WRAP, 0u);
    // Short again: the design size comes back.
    status.setCaption("No Drive");
    EXPECT_EQ(statusW->labelsize(), 32);

    // Two lines fit the height: wrapped at the design size.
    Fl_Widget* noteW = backend.widgetOf(note);
    EXPECT_EQ(noteW->labelsize(), 11);
    // "A text that needs two lines here" is too wide for 120 pixels at 11 pixels, but two lines
    // fit into the height of 40, so wrapping is preferred to a smaller font.
    EXPECT_NE(noteW->align() & FL_ALIGN_WRAP, 0u);
    EXPECT_NE(noteW->align() & FL_ALIGN_RIGHT, 0u);
    EXPECT_LE(measured(noteW).height, 40);
}

TEST_F(FltkBackendTest, PasswordEditShowsItsPasswordCharacter) {
    Form form(nullptr, "KRSetForm", "TKRSetForm");
    form.setClientSize(200, 60);
    auto& password = add<Edit>(form, form, "Password_Edit", Rect{8, 8, 150, 21});
    password.passwordChar = '*';
    password.setText(
        "s\xC3\xA9"
        "cret");  // six characters, one of two bytes
    form.show();
    settle();
    auto* input = as<Fl_Input>(backend.widgetOf(password));
    ASSERT_NE(input, nullptr);
    // One star per character, not per byte: the text has seven bytes but six characters.
    EXPECT_STREQ(input->value(), "******");
    EXPECT_EQ(input->input_type(), FL_NORMAL_INPUT);  // FLTK's own secret input draws dots

    auto* window = as<Fl_Window>(backend.widgetOf(form));
    input->take_focus();
    typeText(window, "x");
    EXPECT_EQ(password.text(),
              "s\xC3\xA9"
              "cretx");
    EXPECT_STREQ(input->value(), "*******");
    // Pasting and deleting work on the same characters of the text.
    input->position(2);
    // The cursor stands after two stars, which is after three bytes of the real text. A position
    // taken as a byte offset would split the two-byte character and damage the text.
    Fl::e_text = const_cast<char*>("AB");
    Fl::e_length = 2;
    input->handle(FL_PASTE);
    EXPECT_EQ(password.text(),
              "s\xC3\xA9"
              "ABcretx");
    input->position(1);
    typeKey(window, FL_Delete, "");
    // Delete removes the whole two-byte character after the "s". Eight characters are left, hence
    // eight stars.
    EXPECT_EQ(password.text(), "sABcretx");
    EXPECT_STREQ(input->value(), "********");

    // A password character set later takes another widget; none shows the text.
    auto& plain = add<Edit>(form, form, "Plain", Rect{8, 32, 150, 21});
    plain.setText("visible");
    EXPECT_STREQ(as<Fl_Input>(backend.widgetOf(plain))->value(), "visible");
    plain.passwordChar = '#';
    plain.setText("hidden");
    // The widget is looked up again and not kept in a variable, because the one fetched before the
    // change has been replaced.
    EXPECT_STREQ(as<Fl_Input>(backend.widgetOf(plain))->value(), "######");
}

TEST_F(FltkBackendTest, WindowManagerSeesTitleButtonsAndMinimise) {
    app.title = "QMV ORVESTA";
    Form popup(nullptr, "MessageForm", "TMessageForm");
    popup.borderStyle = BorderStyle::None;
    popup.setClientSize(250, 100);
    Form mainForm(nullptr, "MainForm", "TMainForm");
    mainForm.setCaption("H/W Status Monitor");
    mainForm.borderIcons.minimize = false;
    mainForm.setClientSize(200, 100);
    Form dialog(nullptr, "KRSetForm", "TKRSetForm");
    dialog.borderStyle = BorderStyle::Dialog;
    dialog.setCaption("Setting");
    dialog.setClientSize(200, 100);
    Form tool(nullptr, "Form1", "TForm1");
    tool.setCaption("Tool");
    tool.setClientSize(200, 100);
    for (Form* f : {&popup, &mainForm, &dialog, &tool}) f->show();
    settle();
    auto xid = [&](Form& f) { return fl_xid(as<Fl_Window>(backend.widgetOf(f))); };

    // A window without a caption is named by the program's title.
    char* name = nullptr;
    // Xlib allocates the name, so it is released after the check. The popup has no caption of its
    // own, which makes the program's title the expected name.
    ASSERT_NE(XFetchName(fl_display, xid(popup), &name), 0);
    EXPECT_STREQ(name, "QMV ORVESTA");
    XFree(name);

    // Minimise only where the design has the button; never resize or maximise.
    const long mainFunctions = qmv::platform::x11::frameFunctions(fl_display, xid(mainForm));
    const long dialogFunctions = qmv::platform::x11::frameFunctions(fl_display, xid(dialog));
    const long toolFunctions = qmv::platform::x11::frameFunctions(fl_display, xid(tool));
    const long moveAndClose = qmv::platform::x11::kMwmFuncMove | qmv::platform::x11::kMwmFuncClose;
    // Two different settings lead to the same result: the main form has its minimise icon switched
    // off, the dialog lacks it through its border style. The tool form keeps the defaults and can
    // be minimised.
    EXPECT_EQ(mainFunctions, moveAndClose);
    EXPECT_EQ(dialogFunctions, moveAndClose);
    EXPECT_EQ(toolFunctions, moveAndClose | qmv::platform::x11::kMwmFuncMinimize);

    // The window manager minimises the main window: the form hears of it.
    std::vector<std::string> minimized;
    backend.onMinimize = [&](Form& f) { minimized.push_back(f.name()); };
    const Atom wmState = XInternAtom(fl_display, "WM_STATE", 0);
    // The value that a window manager writes for a minimised window: X's IconicState (3), followed
    // by no icon window (0).
    const long iconic[2] = {3, 0};
    XChangeProperty(fl_display, xid(mainForm), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    // The state must be on the server before the hide event is handled, because an unmapped window
    // looks the same in both cases and just this property tells a minimise from a change of
    // desktop.
    XSync(fl_display, 0);
    Fl::handle(FL_HIDE, as<Fl_Window>(backend.widgetOf(mainForm)));
    // Unmapped without being minimised (another desktop): nothing.
    Fl::handle(FL_HIDE, as<Fl_Window>(backend.widgetOf(tool)));
    settle();
    // Both windows got the same hide event, but only the main form carries the minimised state, so
    // only its name is reported.
    EXPECT_EQ(minimized, (std::vector<std::string>{"MainForm"}));
    // The program's own hide is no minimise.
    dialog.hide();
    settle();
    EXPECT_EQ(minimized.size(), 1u);
}

TEST_F(FltkBackendTest, SessionEndClosesAnOpenQuestionAndMenu) {
    // The session ends (a posted end, as a signal arrives) while the exit
    // question waits; a late click would answer Yes if the box were still open.
    Timer late(nullptr, "Late", 300);
    late.setOnTimer([&](Timer& t) {
        t.setEnabled(false);
        if (Fl_Window* box = backend.messageBoxWindow()) buttonLabelled(box, "Yes")->do_callback();
        // An open popup menu holds FLTK's grab. If the menu outlived the end of the session, this
        // key would choose Exit and the checks below would show it.
        if (Fl::grab() != nullptr) typeKey(Fl::grab(), 'e', "e");
    });
    app.post([&] { app.terminate(); });
    // The posted terminate() runs inside the box's own loop. The box must then close as if it had
    // been dismissed, so a session end never counts as a Yes.
    EXPECT_EQ(app.messageBox("Exit the monitor?", "QMV ORVESTA", mb::YesNo), mb::IdNo);
    EXPECT_EQ(backend.messageBoxWindow(), nullptr);

    Form form(nullptr, "MainForm", "TMainForm");
    PopupMenu& menu = form.make<PopupMenu>("PopupMenu");
    MenuItem& exitItem = form.make<MenuItem>("ExitPopup");
    exitItem.caption = "&Exit";
    menu.items = {&exitItem};
    bool chosen = false;
    exitItem.onClick = [&](MenuItem&) { chosen = true; };
    // Started again for the second half, so that its 300 ms run while the menu is open.
    late.setEnabled(true);
    app.post([&] { app.terminate(); });
    menu.popup(100, 100);
    EXPECT_FALSE(menu.isOpen);
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(late.enabled());  // closed before the late click
}

TEST_F(FltkBackendTest, SessionEndClosesAnOpenFileDialog) {
    // Only this late timer would close the chooser if the end went unseen.
    Timer late(nullptr, "Late", 300);
    bool closedLate = false;
    late.setOnTimer([&](Timer& t) {
        t.setEnabled(false);
        if (Fl_Window* chooser = Fl::first_window()) {
            closedLate = true;
            chooser->hide();
        }
    });
    app.post([&] { app.terminate(); });
    // An empty result is what a cancelled dialog gives, so the caller sees no chosen file when the
    // session ends under it.
    EXPECT_EQ(backend.fileDialog(FileDialogRequest{}), std::nullopt);
    // An empty result alone would not be enough, since the late timer's hide() could lead to it
    // too; this flag shows that the session end closed the chooser first.
    EXPECT_FALSE(closedLate);
    EXPECT_EQ(Fl::first_window(), nullptr);
}

}  // namespace
