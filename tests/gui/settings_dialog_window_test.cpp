// The settings dialog in a real window (run under xvfb-run): the Setup item
// of the main window's menu bar opens it modally, keys typed into its edits
// and a press on OK reach the model through FLTK, and the file and the
// running monitor take the new values. Time is virtual.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "monitor/settings/SettingsFile.h"
#include "monitor/shell/KRSetForm.h"
#include "monitor/shell/MainForm.h"
#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Timer.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkInclude.h"
#include "tests/gui/WindowedMonitorRig.h"
#include "tests/support/FakeSystem.h"

namespace qmv::monitor {
namespace {

constexpr int kCpuHigh = 2;  // AlarmWord bit of a CPU temperature at or above its maximum

// One key through FLTK's own dispatch, as the X server delivers it.
void typeKey(Fl_Window* window, int keysym, const char* text) {
    // Fl::e_text only points at the text, so the buffer is static and still there after this
    // function returns. It holds seven characters and the final zero; the callers pass one
    // character at most.
    static char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    Fl::e_keysym = keysym;
    Fl::e_text = buffer;
    Fl::e_length = static_cast<int>(std::strlen(buffer));
    // No Shift, Ctrl or Alt held, whatever an earlier event left behind.
    Fl::e_state = 0;
    // FLTK offers the key to the widget that has the focus, so the caller must have set the focus
    // before.
    Fl::handle(FL_KEYBOARD, window);
}

class SettingsDialogWindowTest : public WindowedMonitorRig {
  protected:
    // Replaces what the edit shows with text, typed key by key.
    void retype(platform::Edit& edit, const std::string& text) {
        // Backspace is sent until the model's own text is empty, not the widget's, so the loop
        // ends only if the keys really get through to the model.
        auto* window = dynamic_cast<Fl_Window*>(backend.widgetOf(*edit.form()));
        Fl::focus(backend.widgetOf(edit));
        while (!edit.text().empty()) typeKey(window, FL_BackSpace, "\b");
        for (char c : text) {
            const char key[2] = {c, 0};
            // For these plain characters the key symbol equals the character code. The cast keeps
            // a negative char from turning into a negative symbol.
            typeKey(window, static_cast<unsigned char>(c), key);
        }
    }

    // Makes the main window and the dialog; inside runs in the open dialog,
    // a message box it shows is answered, and OK or Cancel closes it.
    void withOpenDialog(const std::function<void(TKRSetForm&)>& inside) {
        auto& main = root.make<TMainForm>(services, state, settings, tables, steps);
        main.FormCreate();
        app.mainForm = &main;
        auto& dialog = root.make<TKRSetForm>(services, state, settings, tables, main);
        main.KRSetForm = &dialog;
        main.show();
        app.runFor(100);
        // A message box holds up the call that showed it, so the answer has to come from a timer
        // that runs meanwhile. Without it the test would hang at the first box.
        platform::Timer boxWatch(nullptr, "BoxWatch", 200, true);
        boxWatch.setOnTimer([&](platform::Timer&) {
            if (Fl_Window* box = backend.messageBoxWindow()) {
                ++boxesAnswered;
                // The labels are collected before the callback below closes the box. They are
                // joined without separators, for use in failure messages.
                for (int i = 0; i < box->children(); ++i) {
                    if (box->child(i)->label() != nullptr) boxTexts += box->child(i)->label();
                }
                box->do_callback();
            }
        });
        bool ran = false;
        // This handler takes the onShow slot, so it has to call FormShow itself to fill the
        // dialog.
        dialog.onShow = [&](platform::Form&) {
            dialog.FormShow();
            // Posted and not called here, so that inside runs after the show handler has returned
            // and the dialog handles events. The captured locals stay valid because SetupMenuClick
            // returns only once the dialog has closed.
            app.post([&] {
                inside(dialog);
                ran = true;
                // Without this the modal loop would go on for ever when inside does not press OK.
                // It also covers a failed ASSERT in inside, which leaves only that lambda and not
                // the test.
                if (dialog.visible()) backend.widgetOf(*dialog.Cancel_cmd)->do_callback();
            });
        };
        main.SetupMenuClick();
        // Guards against a dialog that never opened: the checks in inside would then be skipped
        // unnoticed.
        EXPECT_TRUE(ran);
        main.hide();
        app.runFor(100);
    }

    void press(platform::Control& anyOnForm, int keysym, const char* text = "") {
        // The control only tells which form's window gets the key; the key itself goes to the
        // focused widget. Keys such as Tab carry no text, hence the empty default.
        typeKey(dynamic_cast<Fl_Window*>(backend.widgetOf(*anyOnForm.form())), keysym, text);
    }

    Fl_Widget* widget(const platform::Control& control) { return backend.widgetOf(control); }

    int boxesAnswered = 0;
    std::string boxTexts;
};

TEST_F(SettingsDialogWindowTest, SetupChangesDetectTimeAndALimitOfTheRunningMonitor) {
    folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                 "[Monitor]\nTemperature Monitor Enable=1\n"
                 "[Alarm]\nCPU Max=80\nCPU Temperature Alarm Enable=1\n[Log]\nRecord Time=1\n");
    int samples = 0;
    steps.readSensors = [&](int, SensorGroup) {
        ++samples;
        SensorReadings r;
        // A steady 70 lies below the maximum of 80 in the file and above the 65 typed later, so
        // the alarm bit can change only through the new limit.
        r.cpu = Reading<int32_t>::of(70);
        r.sys = Reading<int32_t>::of(30);
        return r;
    };
    auto& main = root.make<TMainForm>(services, state, settings, tables, steps);
    main.FormCreate();
    app.mainForm = &main;
    auto& dialog = root.make<TKRSetForm>(services, state, settings, tables, main);
    main.KRSetForm = &dialog;
    main.show();
    app.runFor(3000);
    EXPECT_EQ(samples, 2);
    EXPECT_FALSE(main.alarms().bit(kCpuHigh));

    // A message box would wait for a person: note it and close it.
    std::string unexpectedBox;
    platform::Timer boxWatch(nullptr, "BoxWatch", 500, true);
    boxWatch.setOnTimer([&](platform::Timer&) {
        if (Fl_Window* box = backend.messageBoxWindow()) {
            unexpectedBox = "a message box was shown";
            box->do_callback();
        }
    });

    bool typed = false;
    dialog.onShow = [&](platform::Form&) {
        dialog.FormShow();
        app.post([&] {
            EXPECT_TRUE(backend.widgetOf(dialog)->visible());
            EXPECT_FALSE(main.MonitorTimer->enabled());
            retype(*dialog.DetectTime_Edit, "3000");
            retype(*dialog.MaxCPU_Edit, "65");
            // Set before OK is pressed, to prove after the dialog has closed that the posted steps
            // got this far.
            typed = true;
            backend.widgetOf(*dialog.OK_cmd)->do_callback();
        });
    };
    auto* bar =
        dynamic_cast<Fl_Menu_Bar*>(dynamic_cast<Fl_Window*>(backend.widgetOf(main))->child(0));
    ASSERT_NE(bar, nullptr);
    const Fl_Menu_Item* setup = nullptr;
    // The menu array ends with an item that has no label, and next() steps over the contents of
    // submenus, so only the top level is searched. The item is known by its user data, which does
    // not depend on the language.
    for (const Fl_Menu_Item* m = bar->menu(); m != nullptr && m->label() != nullptr;
         m = m->next()) {
        if (m->user_data() == main.SetupMenu) setup = m;
    }
    ASSERT_NE(setup, nullptr);
    bar->picked(setup);  // returns when the dialog has closed

    EXPECT_TRUE(typed);
    EXPECT_EQ(unexpectedBox, "");
    EXPECT_FALSE(dialog.visible());
    AppSettings saved;
    // Read back from the file into fresh settings, so the checks see what was saved and not what
    // is in memory.
    LoadSettings(saved, host);
    EXPECT_EQ(saved.DetectTime, 3000);
    EXPECT_EQ(saved.CpuMax, 65);
    EXPECT_EQ(main.MonitorTimer->interval(), 3000u);
    EXPECT_TRUE(main.MonitorTimer->enabled());

    // The running monitor samples every three seconds and measures against 65.
    samples = 0;
    app.runFor(9000);
    // 9000 ms at one sample every 3000 ms.
    EXPECT_EQ(samples, 3);
    EXPECT_TRUE(main.alarms().bit(kCpuHigh));
    main.hide();
    app.runFor(100);
}

TEST_F(SettingsDialogWindowTest, TypingOverATabbedFieldsSelectionIsWhatOkSaves) {
    folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                 "[Alarm]\nCPU Max=60\nCPU Min=20\nCPU Temperature Alarm Enable=1\n"
                 "[Log]\nRecord Time=1\n");
    withOpenDialog([&](TKRSetForm& dialog) {
        dialog.MinCPU_Edit->setFocus();
        press(dialog, FL_Tab);
        ASSERT_EQ(Fl::focus(), widget(*dialog.MaxCPU_Edit));
        // Tab has selected the old 60, so the 7 replaces it and the 0 follows, giving 70. With no
        // selection the digits would join the old ones, as in 6070.
        press(dialog, '7', "7");
        press(dialog, '0', "0");
        EXPECT_STREQ(dynamic_cast<Fl_Input*>(widget(*dialog.MaxCPU_Edit))->value(), "70");
        widget(*dialog.OK_cmd)->do_callback();
    });
    EXPECT_EQ(boxesAnswered, 0) << boxTexts;
    AppSettings saved;
    LoadSettings(saved, host);
    EXPECT_EQ(saved.CpuMax, 70);
}

TEST_F(SettingsDialogWindowTest, PasswordPanelMovesTheFocusWhereTheUserTypesNext) {
    withOpenDialog([&](TKRSetForm& dialog) {
        widget(*dialog.ChangePass_chk)->do_callback();
        EXPECT_EQ(Fl::focus(), widget(*dialog.N1Password_txt));
        widget(*dialog.ChangePass_chk)->do_callback();
        EXPECT_EQ(Fl::focus(), widget(*dialog.edPasswd));

        // A wrong password: message 50, and the password field has the focus again.
        press(dialog, 'x', "x");
        // Running a callback does not move the focus as a click would, so it is moved by hand.
        // Otherwise it would still be in edPasswd, and the check below would pass even if the
        // dialog did nothing.
        Fl::focus(widget(*dialog.Password_OK_cmd));
        widget(*dialog.Password_OK_cmd)->do_callback();
        EXPECT_EQ(boxesAnswered, 1);
        EXPECT_EQ(Fl::focus(), widget(*dialog.edPasswd));
        EXPECT_EQ(dialog.edPasswd->text(), "x");
    });
}

// The top-level group (or control) of the focused widget, for each Tab.
TEST_F(SettingsDialogWindowTest, TabGoesThroughTheGroupsInTheirOrder) {
    folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                 "[Alarm]\nCPU Temperature Alarm Enable=1\n[Log]\nEnable=1\n");
    std::vector<std::string> visited;
    withOpenDialog([&](TKRSetForm& dialog) {
        dialog.DetectTime_Edit->setFocus();
        // Ten entries are enough to see the round close; the limit of 60 keys ends the loop if the
        // focus gets stuck.
        for (int i = 0; i < 60 && visited.size() < 10; ++i) {
            platform::Control* focused = dialog.focusedControl();
            ASSERT_NE(focused, nullptr);
            while (focused->parent() != &dialog) focused = focused->parent();
            // The model's focus and FLTK's are kept apart, so FLTK's must be in this window too.
            ASSERT_EQ(Fl::focus()->window(), widget(dialog));
            // Several stops within one group count as one entry.
            if (visited.empty() || visited.back() != focused->name())
                visited.push_back(focused->name());
            press(dialog, FL_Tab);
        }
    });
    // MonitorGBox comes twice because Tab wraps round from Cancel to the first group.
    const std::vector<std::string> groups{
        "MonitorGBox", "TransparentGBox", "LoginGBox", "AlarmItemGBox", "AlarmTypeGBox",
        "LogGBox",     "Language_cmb",    "OK_cmd",    "Cancel_cmd",    "MonitorGBox"};
    EXPECT_EQ(visited, groups);
}

TEST_F(SettingsDialogWindowTest, TransparencyKeysStepByTen) {
    withOpenDialog([&](TKRSetForm& dialog) {
        platform::TrackBar& bar = *dialog.TransparentTrackBar;
        bar.setFocus();
        ASSERT_EQ(Fl::focus(), widget(bar));
        // The bar starts at 0. Right and Page Down both add 10, Left takes 10 off, and End goes to
        // the maximum, 90.
        press(dialog, FL_Right);
        EXPECT_EQ(bar.position(), 10);
        press(dialog, FL_Page_Down);
        EXPECT_EQ(bar.position(), 20);
        press(dialog, FL_Left);
        EXPECT_EQ(bar.position(), 10);
        press(dialog, FL_End);
        EXPECT_EQ(bar.position(), 90);
    });
}

}  // namespace
}  // namespace qmv::monitor
