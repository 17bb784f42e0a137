// Every caption of every form fits its control in each shipped language,
// measured in the font the FLTK backend shows it with: a check box's text
// beside its box, a button's inside its face, a group box's on its frame, a
// fixed label's inside its bounds (wrapped or shrunk), and an auto-size
// label clear of its neighbours.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "jmb39x/JmbControllers.h"
#include "monitor/forms/KRSetFormDesign.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/forms/MessageFormDesign.h"
#include "monitor/settings/Language.h"
#include "monitor/shell/HistoryForm.h"
#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/devices/Device.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Form.h"
#include "platform/ui/fltk/FltkBackend.h"
#include "platform/ui/fltk/FltkInclude.h"
#include "tools/raidinfo/RaidInfoForm.h"
#include "tools/raidinfo/RaidInfoQueries.h"

using namespace qmv::platform;

namespace {

const char* const kLanguages[] = {"English", "Deutsch"};

struct Box {
    int x, y, w, h;
    bool overlaps(const Box& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

Box boxOf(const Fl_Widget* w) {
    return Box{w->x(), w->y(), w->w(), w->h()};
}

int textWidth(const Fl_Widget* w) {
    if (w->label() == nullptr) return 0;
    fl_font(w->labelfont(), w->labelsize());
    int tw = 0;
    int th = 0;
    fl_measure(w->label(), tw, th, 0);
    return tw;
}

class CaptionFitTest : public ::testing::Test {
  protected:
    CaptionFitTest() { app.setBackend(&backend); }

    // The captions of the form that do not fit, one line each.
    std::string misfits(Form& form) {
        std::ostringstream out;
        walk(form, form, out);
        return out.str();
    }

    FltkBackend backend;
    RealClock clock;
    Application app{clock, backend.events()};
    const std::filesystem::path lang = std::filesystem::path(QMV_SOURCE_DIR) / "lang";

  private:
    void walk(Form& form, const Control& parent, std::ostream& out) {
        for (const Control* c : parent.children()) {
            if (!c->showing()) continue;
            check(*c, parent, out);
            walk(form, *c, out);
        }
    }

    void check(const Control& c, const Control& parent, std::ostream& out) {
        const Fl_Widget* w = backend.widgetOf(c);
        if (w == nullptr || w->label() == nullptr || *w->label() == '\0') return;
        const int text = textWidth(w);
        int room = w->w();
        const char* what = c.className().c_str();
        if (const auto* label = dynamic_cast<const Label*>(&c)) {
            if (label->autoSize) {
                // Clear of every shown neighbour, and inside its parent.
                for (const Control* other : parent.children()) {
                    // Shapes and pictures are the background text is drawn on.
                    if (other == &c || !other->showing() || dynamic_cast<const Shape*>(other) ||
                        dynamic_cast<const Image*>(other)) {
                        continue;
                    }
                    const Fl_Widget* ow = backend.widgetOf(*other);
                    if (ow != nullptr && boxOf(w).overlaps(boxOf(ow))) {
                        out << c.name() << " \"" << w->label() << "\" overlaps " << other->name()
                            << "\n";
                    }
                }
                Fl_Widget* pw = backend.widgetOf(parent);
                if (pw != nullptr && pw->as_window() == nullptr &&
                    w->x() + w->w() > pw->x() + pw->w()) {
                    out << c.name() << " \"" << w->label() << "\" leaves " << parent.name() << "\n";
                }
                return;
            }
            if ((w->align() & FL_ALIGN_WRAP) != 0) {
                fl_font(w->labelfont(), w->labelsize());
                int tw = w->w();
                int th = 0;
                fl_measure(w->label(), tw, th, 0);
                if (th > w->h()) out << c.name() << " \"" << w->label() << "\" wraps too high\n";
                return;
            }
        } else if (dynamic_cast<const CheckBox*>(&c) != nullptr) {
            room = w->w() - w->labelsize() - 4;  // the box and its gaps
        } else if (dynamic_cast<const Button*>(&c) != nullptr) {
            room = w->w() - 6;
        } else if (dynamic_cast<const GroupBox*>(&c) != nullptr) {
            room = w->w() - 12;  // the caption sits on the frame from 8 px in
        } else {
            return;
        }
        if (text > room) {
            out << what << " " << c.name() << " \"" << w->label() << "\" needs " << text
                << " px, has " << room << "\n";
        }
    }
};

TEST_F(CaptionFitTest, MainWindowCaptionsFit) {
    for (const char* language : kLanguages) {
        Form root(nullptr, "Application", "TApplication");
        auto& form = root.make<qmv::monitor::TMainFormDesign>();
        qmv::monitor::ApplyMainWindowLanguage(form, lang, language);
        form.show();
        // Every tab, as the user sees them in turn.
        for (TabSheet* page : form.MainPageControl->pages()) {
            form.MainPageControl->setActivePage(page);
            EXPECT_EQ(misfits(form), "") << language << ", " << page->name();
        }
    }
}

// A storage box whose software never opened keeps its tab with the reason
// (message 122), which wraps inside the tab instead of leaving it.
TEST_F(CaptionFitTest, StorageBoxReasonWrapsInsideTheRaidTab) {
    for (const char* language : kLanguages) {
        Form root(nullptr, "Application", "TApplication");
        auto& form = root.make<qmv::monitor::TMainFormDesign>();
        qmv::monitor::ApplyMainWindowLanguage(form, lang, language);
        const IniFile messages(lang / (std::string(language) + ".ini"));
        const std::string reason = messages.readString("Message", "122", "");
        ASSERT_FALSE(reason.empty()) << language;
        form.RAIDStatus->setCaption(reason);
        form.RAIDStatus->setVisible(true);
        form.showRaidReasonOnTab();
        form.show();
        form.MainPageControl->setActivePage(form.RAIDTab);
        EXPECT_EQ(misfits(form), "") << language;
        EXPECT_NE(backend.widgetOf(*form.RAIDStatus)->align() & FL_ALIGN_WRAP, 0u) << language;
    }
}

TEST_F(CaptionFitTest, SettingsDialogCaptionsFit) {
    for (const char* language : kLanguages) {
        Form root(nullptr, "Application", "TApplication");
        auto& form = root.make<qmv::monitor::TKRSetFormDesign>();
        qmv::monitor::ApplyDialogLanguage(form, lang, language);
        form.show();
        EXPECT_EQ(misfits(form), "") << language;
    }
}

TEST_F(CaptionFitTest, HistoryWindowCaptionsFit) {
    for (const char* language : kLanguages) {
        Form root(nullptr, "Application", "TApplication");
        auto& form = root.make<qmv::monitor::THistoryFormDesign>();
        const auto texts = qmv::monitor::ApplyHistoryLanguage(form, lang, language);
        // The longest texts the window writes: a range with skipped lines, and
        // the pointer over all eight readings.
        form.Range_Lbl->setCaption(
            "2026-12-09 19:41:59 \xE2\x80\x93 2026-12-16 19:41:59   (10000 " + texts.skipped + ")");
        std::string pointer = "2026-12-16 19:41:59";
        for (const auto& name : texts.chart.readings) pointer += "   " + name + " 12345";
        form.Pointer_Lbl->setCaption(pointer);
        form.show();
        EXPECT_EQ(misfits(form), "") << language;
    }
}

TEST_F(CaptionFitTest, PopupAndRaidInfoCaptionsFit) {
    Form root(nullptr, "Application", "TApplication");
    auto& popup = root.make<qmv::monitor::TMessageFormDesign>();
    popup.show();
    EXPECT_EQ(misfits(popup), "");

    DeviceRegistry devices;
    qmv::jmb39x::JmbControllers controllers(devices, clock);
    std::ostringstream console;
    qmv::raidinfo::RaidInfoQueries queries(controllers, console);
    auto& raidInfo = root.make<qmv::raidinfo::TForm1>(queries);
    raidInfo.show();
    EXPECT_EQ(misfits(raidInfo), "");
    // The texts it shows later: the firmware line and the failures.
    for (const char* text : {"Firmware Version = V0.1.0.1 Date = 9/15",
                             "Can't get RAID firmware!!!", "No JMB39X controller found!"}) {
        raidInfo.Status_lbl->setCaption(text);
        EXPECT_EQ(misfits(raidInfo), "") << text;
    }
}

// A message box shows a text that fits its widest line on one line (FLTK
// draws a label inset from its box) and is wide enough that a title bar
// does not cut its caption short.
TEST_F(CaptionFitTest, MessageBoxesKeepShortTextsOnOneLineAndShowTheirCaption) {
    const char* const texts[] = {"The detect time must be at least 1000 ms.", "Saved.",
                                 "Die Abfragezeit muss mindestens 1000 ms betragen."};
    for (const char* text : texts) {
        bool inspected = false;
        app.post([&] {
            Fl_Window* box = backend.messageBoxWindow();
            ASSERT_NE(box, nullptr);
            for (int i = 0; i < box->children(); ++i) {
                const Fl_Widget* w = box->child(i);
                if (w->label() == nullptr || std::string(w->label()) != text) continue;
                fl_font(w->labelfont(), w->labelsize());
                int tw = w->w() - 6;  // FLTK's inset of a left-aligned label, both sides
                int th = 0;
                fl_measure(w->label(), tw, th, 0);
                EXPECT_EQ(th, fl_height()) << text;
                inspected = true;
            }
            fl_font(FL_HELVETICA_BOLD, 12);
            EXPECT_GE(box->w(), static_cast<int>(fl_width("QMV ORVESTA")) + 140) << text;
            box->do_callback();
        });
        backend.messageBox(text, "QMV ORVESTA", mb::Ok | mb::IconWarning);
        EXPECT_TRUE(inspected) << text;
    }
}

}  // namespace
