// Tests of the three window designs: every caption is named in the language
// file, the trees are sound (unique names, controls inside their parents),
// visible controls do not cover each other, the parts of a line stay
// together; the pictures have the sizes the designs are laid out for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "monitor/forms/KRSetFormDesign.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/forms/MessageFormDesign.h"
#include "monitor/forms/Pictures.h"
#include "monitor/settings/Language.h"
#include "platform/ini/IniDocument.h"

namespace qmv::monitor {
namespace {

using platform::Component;
using platform::Control;
using platform::Form;
using platform::Rect;
namespace fs = std::filesystem;

// Names are the language files' keys, so they must be unique; every control
// needs a parent in the same form, a size, and must lie inside the parent's
// client area unless the design lets it overhang.
void expectSoundTree(const Form& form, const std::set<std::string>& overhanging = {}) {
    std::set<std::string> names;
    for (const Component* c : form.components()) {
        SCOPED_TRACE(c->name());
        EXPECT_FALSE(c->name().empty());
        EXPECT_TRUE(names.insert(c->name()).second) << "duplicate name";
        const auto* control = dynamic_cast<const Control*>(c);
        if (control == nullptr) continue;
        ASSERT_NE(control->parent(), nullptr);
        EXPECT_TRUE(control->parent() == &form || control->parent()->owner() == &form);
        const Rect r = control->bounds();
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        if (overhanging.contains(c->name())) continue;
        const Rect area = control->parent()->bounds();
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.left + r.width, area.width);
        EXPECT_LE(r.top + r.height, area.height);
    }
}

bool intersects(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Visible siblings must not cover each other, or the window is unreadable;
// layered pairs the design intends are named. Pages of a page control share
// its area and show one at a time.
void expectNoOverlaps(const Form& form,
                      const std::set<std::pair<std::string, std::string>>& layered = {}) {
    std::vector<const Control*> controls{&form};
    for (const Component* c : form.components()) {
        if (const auto* control = dynamic_cast<const Control*>(c)) controls.push_back(control);
    }
    for (const Control* parent : controls) {
        const auto& kids = parent->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            for (size_t j = i + 1; j < kids.size(); ++j) {
                const Control* a = kids[i];
                const Control* b = kids[j];
                const bool pages = dynamic_cast<const platform::TabSheet*>(a) != nullptr &&
                                   dynamic_cast<const platform::TabSheet*>(b) != nullptr;
                if (pages || !a->visible() || !b->visible() ||
                    layered.contains({a->name(), b->name()})) {
                    continue;
                }
                EXPECT_FALSE(intersects(a->bounds(), b->bounds()))
                    << a->name() << " overlaps " << b->name();
            }
        }
    }
}

// ---------------------------------------------------------------- main window

class MainFormDesignTest : public ::testing::Test {
  protected:
    TMainFormDesign form{nullptr};
};

TEST_F(MainFormDesignTest, ReadingsFitTheirLabelsHeight) {
    for (const platform::Label* reading :
         {form.CPUTemperture_Lbl, form.SYSTemperture_Lbl, form.LocalTemperture_Lbl,
          form.FAN1RPM_Lbl, form.FAN2RPM_Lbl, form.V3_Lbl, form.V5_Lbl, form.V12_Lbl,
          form.VCore_Lbl}) {
        SCOPED_TRACE(reading->name());
        EXPECT_GE(reading->bounds().height, reading->font().heightPixels());
    }
}

// Caption labels are named without "_Lbl" so the language file sets them;
// readings carry it so a language change leaves them alone.
TEST_F(MainFormDesignTest, OnlyReadingsAndTheMessageLineCarryTheReadingSuffix) {
    const std::set<std::string> readings{"CPUTemperture_Lbl",
                                         "SYSTemperture_Lbl",
                                         "LocalTemperture_Lbl",
                                         "FAN1RPM_Lbl",
                                         "FAN2RPM_Lbl",
                                         "V3_Lbl",
                                         "V5_Lbl",
                                         "V12_Lbl",
                                         "VCore_Lbl",
                                         "Message_Lbl"};
    for (const Component* c : form.components()) {
        EXPECT_EQ(c->name().find("_Lbl") != std::string::npos, readings.contains(c->name()))
            << c->name();
    }
}

// ---------------------------------------------------------------- popup

class MessageFormDesignTest : public ::testing::Test {
  protected:
    TMessageFormDesign form{nullptr};
};

// Later components lie above earlier ones: the frame, the inner area, then
// the rest.
TEST_F(MessageFormDesignTest, FrameAndInnerAreaLieBelowTheRest) {
    const auto& order = form.components();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], form.Shape1);
    EXPECT_EQ(order[1], form.Shape2);
}

// ---------------------------------------------------------------- settings dialog

class KRSetFormDesignTest : public ::testing::Test {
  protected:
    TKRSetFormDesign form{nullptr};
};

TEST_F(KRSetFormDesignTest, PasswordPanelCoversTheEmailGroup) {
    EXPECT_EQ(form.LoginGBox->bounds(), form.EmailGBox->bounds());
    // Created later means drawn above: after the group and all its contents.
    const auto& order = form.components();
    auto index = [&order](const Component* c) {
        return std::find(order.begin(), order.end(), c) - order.begin();
    };
    EXPECT_GT(index(form.LoginGBox), index(form.EmailGBox));
    for (const Control* inside : form.EmailGBox->children()) {
        EXPECT_GT(index(form.LoginGBox), index(inside)) << inside->name();
    }
}

TEST_F(KRSetFormDesignTest, OnlyThePasswordFieldsHideWhatIsTyped) {
    const std::set<std::string> passwords{"SMTPPassword_Edit", "edPasswd", "N1Password_txt",
                                          "N2Password_txt"};
    for (const Component* c : form.components()) {
        if (const auto* edit = dynamic_cast<const platform::Edit*>(c)) {
            EXPECT_EQ(edit->passwordChar, passwords.contains(c->name()) ? '*' : '\0') << c->name();
        }
    }
}

// Each alarm line reads "[x] item  Min [ ] < item < [ ] Max  Tolerance [ ]":
// its box, edits and headings share one line and the lines do not collide.
TEST_F(KRSetFormDesignTest, AlarmLinesKeepTheirPartsTogether) {
    const TKRSetFormDesign& f = form;
    struct Line {
        std::vector<const Control*> parts;
    };
    const Line lines[] = {
        {{f.AlarmCPU_chk, f.MinLabel_1, f.MinCPU_Edit, f.Label_1, f.MaxCPU_Edit, f.MaxLabel_1,
          f.ToleranceLabel_1, f.CPUTolerance_Edit}},
        {{f.AlarmSYS_chk, f.MinLabel_2, f.MinSYS_Edit, f.Label_2, f.MaxSYS_Edit, f.MaxLabel_2,
          f.ToleranceLabel_2, f.SYSTolerance_Edit}},
        {{f.AlarmFAN1_chk, f.MinLabel_3, f.MinFAN1_Edit, f.Label_3, f.MaxFAN1_Edit, f.MaxLabel_3,
          f.ToleranceLabel_3, f.FAN1Tolerance_Edit}},
        {{f.AlarmFAN2_chk, f.MinLabel_4, f.MinFAN2_Edit, f.Label_4, f.MaxFAN2_Edit, f.MaxLabel_4,
          f.ToleranceLabel_4, f.FAN2Tolerance_Edit}},
        {{f.AlarmV3_chk, f.MinLabel_5, f.MinV3_Edit, f.Label_5, f.MaxV3_Edit, f.MaxLabel_5}},
        {{f.AlarmV5_chk, f.MinLabel_V5, f.MinV5_Edit, f.Label_6, f.MaxV5_Edit, f.MaxLabel_V5}},
        {{f.AlarmV12_chk, f.MinLabel_7, f.MinV12_Edit, f.Label_7, f.MaxV12_Edit, f.MaxLabel_7}},
        {{f.AlarmVcore_chk, f.MinLabel_8, f.MinVcore_Edit, f.Label_8, f.MaxVcore_Edit,
          f.MaxLabel_8}},
        {{f.AlarmLocal_chk, f.MinLabel_9, f.MinLocal_Edit, f.Label_9, f.MaxLocal_Edit, f.MaxLabel_6,
          f.ToleranceLabel_5, f.LocalTolerance_Edit}},
    };
    auto middle = [](const Control* c) { return c->bounds().top + c->bounds().height / 2; };
    int previousMiddle = -1;
    for (const Line& line : lines) {
        const Control* first = line.parts.front();
        SCOPED_TRACE(first->name());
        const int lineMiddle = middle(first);
        EXPECT_GT(lineMiddle, previousMiddle);
        previousMiddle = lineMiddle;
        int previousRight = 0;
        for (const Control* part : line.parts) {
            EXPECT_NEAR(middle(part), lineMiddle, 2) << part->name();
            EXPECT_GE(part->bounds().left, previousRight) << part->name() << " out of order";
            previousRight = part->bounds().left + part->bounds().width;
            EXPECT_EQ(part->visible(), first->visible()) << part->name();
        }
    }
}

// ---------------------------------------------------------------- all forms

TEST(FormDesigns, TreesHaveUniqueNamesAndControlsInsideTheirParents) {
    {
        SCOPED_TRACE("MainForm");
        TMainFormDesign form{nullptr};
        expectSoundTree(form);
    }
    {
        SCOPED_TRACE("MessageForm");
        TMessageFormDesign form{nullptr};
        expectSoundTree(form, {"Shape1"});
    }
    {
        SCOPED_TRACE("KRSetForm");
        TKRSetFormDesign form{nullptr};
        expectSoundTree(form);
    }
}

// The popup is layered by design (frame, inner area, sign and text); the
// other two windows must not let visible controls cover each other, apart
// from the password panel over the e-mail group.
TEST(FormDesigns, VisibleControlsDoNotCoverEachOther) {
    {
        SCOPED_TRACE("MainForm");
        TMainFormDesign form{nullptr};
        expectNoOverlaps(form);
    }
    {
        SCOPED_TRACE("KRSetForm");
        TKRSetFormDesign form{nullptr};
        expectNoOverlaps(form, {{"EmailGBox", "LoginGBox"}});
    }
}

// The captions the user reads come from the language file by the
// component's name: with the delivered file applied, no caption is left at
// the class name a missing key shows, and every key of the windows' sections
// names a component (the column headings name a family: "MinLabel" for
// "MinLabel_1" ...; "SetForm" is the dialog's own caption).
TEST(FormDesigns, EveryCaptionIsNamedInTheLanguageFile) {
    const fs::path lang = fs::path(QMV_SOURCE_DIR) / "lang";
    const auto english = platform::IniDocument::load(lang / "English.ini");
    auto expectNamed = [](const Form& form) {
        // What a missing key shows: a class name (menu items show their menu's).
        std::set<std::string> classNames{"TMainMenu", "TPopupMenu"};
        for (const Component* c : form.components()) classNames.insert(c->className());
        for (const Component* c : form.components()) {
            std::string caption;
            if (const auto* item = dynamic_cast<const platform::MenuItem*>(c)) {
                caption = item->caption;
            } else if (const auto* control = dynamic_cast<const Control*>(c)) {
                caption = control->caption();
            }
            for (const std::string& className : classNames) {
                EXPECT_FALSE(caption.starts_with(className)) << c->name() << " shows " << caption;
            }
        }
    };
    auto expectKeysNameComponents = [&english](const Form& form, const std::string& section) {
        for (const std::string& key : english.keys(section)) {
            const bool family = std::any_of(
                form.components().begin(), form.components().end(),
                [&key](const Component* c) { return c->name().starts_with(key + "_"); });
            EXPECT_TRUE(form.findComponent(key) != nullptr || family || key == "SetForm")
                << section << " / " << key;
        }
    };
    TMainFormDesign main{nullptr};
    ApplyMainWindowLanguage(main, lang, "English");
    expectNamed(main);
    expectKeysNameComponents(main, "Monitor Title");
    TKRSetFormDesign dialog{nullptr};
    ApplyDialogLanguage(dialog, lang, "English");
    expectNamed(dialog);
    expectKeysNameComponents(dialog, "Setup Title");
}

// ---------------------------------------------------------------- pictures

TEST(Pictures, HaveTheSizesTheDesignsAreLaidOutFor) {
    struct Case {
        const char* name;
        platform::Picture picture;
        int width;
        int height;
    };
    const Case cases[] = {
        {"alarm", alarmPicture(), 49, 49},
        {"padlock", padlockPicture(), 150, 33},
        {"logo", logoPicture(), kLogoPictureSize.width, kLogoPictureSize.height},
        {"tray 16", trayIconPicture(16), 16, 16},
        {"tray 22", trayIconPicture(22), 22, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.picture.width, c.width);
        EXPECT_EQ(c.picture.height, c.height);
        EXPECT_EQ(c.picture.rgba.size(), static_cast<size_t>(c.width * c.height));
    }
    EXPECT_TRUE(trayIconPicture(0).empty());
}

// The alarm sign and the padlock lie on coloured windows: their background
// must be see-through, the sign itself opaque.
TEST(Pictures, AlarmSignAndPadlockHaveATransparentBackground) {
    auto alpha = [](const platform::Picture& p, int x, int y) {
        return p.rgba[static_cast<size_t>(y * p.width + x)] & 0xFF;
    };
    const platform::Picture alarm = alarmPicture();
    EXPECT_EQ(alpha(alarm, 0, 0), 0u);
    EXPECT_EQ(alpha(alarm, 48, 0), 0u);
    EXPECT_EQ(alpha(alarm, 24, 24), 0xFFu);
    const platform::Picture padlock = padlockPicture();
    EXPECT_EQ(alpha(padlock, 149, 0), 0u);
    EXPECT_EQ(alpha(padlock, 14, 25), 0xFFu);
}

}  // namespace
}  // namespace qmv::monitor
