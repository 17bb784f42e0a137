// Tests of the three window designs: every component the behaviour and the
// language files rely on exists with its exact name, class, parent, caption
// and state; the trees are sound (unique names, controls inside their
// parents); the pictures have the sizes the designs are laid out for.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "monitor/forms/MainFormDesign.h"
#include "monitor/forms/MessageFormDesign.h"
#include "monitor/forms/Pictures.h"

namespace qmv::monitor {
namespace {

using platform::Component;
using platform::Control;
using platform::Form;
using platform::Rect;

struct Expected {
    const Component* member;  // the design's member of that name
    std::string name;
    std::string className;
    std::string parent;  // visual parent; empty for non-visual components
    std::string caption;
    bool visible = true;
    bool enabled = true;
};

void expectComponents(const Form& form, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.member, nullptr);
        EXPECT_EQ(e.member->name(), e.name);
        EXPECT_EQ(form.findComponent(e.name), e.member);
        EXPECT_EQ(e.member->owner(), &form);
        EXPECT_EQ(e.member->className(), e.className);
        if (const auto* item = dynamic_cast<const platform::MenuItem*>(e.member)) {
            EXPECT_EQ(item->caption, e.caption);
            continue;
        }
        const auto* control = dynamic_cast<const Control*>(e.member);
        if (control == nullptr) continue;  // menus and other non-visual parts
        ASSERT_NE(control->parent(), nullptr);
        EXPECT_EQ(control->parent()->name(), e.parent);
        EXPECT_EQ(control->caption(), e.caption);
        EXPECT_EQ(control->visible(), e.visible);
        EXPECT_EQ(control->enabled(), e.enabled);
    }
}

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

struct TimerExpected {
    const platform::Timer* timer;
    std::string name;
    uint32_t interval;
    bool enabled;
};

void expectTimers(const Form& form, const std::vector<TimerExpected>& table) {
    for (const TimerExpected& e : table) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.timer, nullptr);
        EXPECT_EQ(form.findComponent(e.name), e.timer);
        EXPECT_EQ(e.timer->className(), "TTimer");
        EXPECT_EQ(e.timer->interval(), e.interval);
        EXPECT_EQ(e.timer->enabled(), e.enabled);
    }
}

// ---------------------------------------------------------------- main window

class MainFormDesignTest : public ::testing::Test {
  protected:
    TMainFormDesign form{nullptr};
};

TEST_F(MainFormDesignTest, WindowIsAFixedCentredFormWithItsMenuBar) {
    EXPECT_EQ(form.name(), "MainForm");
    EXPECT_EQ(form.className(), "TMainForm");
    EXPECT_EQ(form.caption(), "H/W Status Monitor");
    EXPECT_EQ(form.borderStyle, platform::BorderStyle::Single);
    EXPECT_EQ(form.position, platform::FormPosition::ScreenCenter);
    EXPECT_EQ(form.clientWidth(), 305);
    EXPECT_EQ(form.clientHeight(), 385);
    EXPECT_EQ(form.menu, form.MainMenu1);
    EXPECT_FALSE(form.visible());
}

TEST_F(MainFormDesignTest, ComponentsCarryTheirDesignedNamesCaptionsAndStates) {
    const TMainFormDesign& f = form;
    expectComponents(
        form, {
                  {f.MainPageControl, "MainPageControl", "TPageControl", "MainForm", ""},
                  {f.MonitorTab, "MonitorTab", "TTabSheet", "MainPageControl", "Monitor"},
                  {f.TempGBox, "TempGBox", "TGroupBox", "MonitorTab", "Temperature"},
                  {f.CPUTemp, "CPUTemp", "TLabel", "TempGBox", "CPU"},
                  {f.CPUTemperture_Lbl, "CPUTemperture_Lbl", "TLabel", "TempGBox", "0"},
                  {f.SYSTemp, "SYSTemp", "TLabel", "TempGBox", "System1"},
                  {f.SYSTemperture_Lbl, "SYSTemperture_Lbl", "TLabel", "TempGBox", "0"},
                  {f.LocalTemp, "LocalTemp", "TLabel", "TempGBox", "System2", false},
                  {f.LocalTemperture_Lbl, "LocalTemperture_Lbl", "TLabel", "TempGBox", "0", false},
                  {f.FanGBox, "FanGBox", "TGroupBox", "MonitorTab", "Fan Speed (rpm)"},
                  {f.CPUFan, "CPUFan", "TLabel", "FanGBox", "CPU Fan"},
                  {f.FAN1RPM_Lbl, "FAN1RPM_Lbl", "TLabel", "FanGBox", "0"},
                  {f.SystemFan, "SystemFan", "TLabel", "FanGBox", "System Fan"},
                  {f.FAN2RPM_Lbl, "FAN2RPM_Lbl", "TLabel", "FanGBox", "0"},
                  {f.VoltageGBox, "VoltageGBox", "TGroupBox", "MonitorTab", "Voltage "},
                  {f.V3, "V3", "TLabel", "VoltageGBox", "3.3 V"},
                  {f.V3_Lbl, "V3_Lbl", "TLabel", "VoltageGBox", "0"},
                  {f.V5, "V5", "TLabel", "VoltageGBox", "5 V"},
                  {f.V5_Lbl, "V5_Lbl", "TLabel", "VoltageGBox", "0"},
                  {f.V12, "V12", "TLabel", "VoltageGBox", "12 V"},
                  {f.V12_Lbl, "V12_Lbl", "TLabel", "VoltageGBox", "0"},
                  {f.VCore, "VCore", "TLabel", "VoltageGBox", "VCore"},
                  {f.VCore_Lbl, "VCore_Lbl", "TLabel", "VoltageGBox", "0"},
                  {f.RAIDTab, "RAIDTab", "TTabSheet", "MainPageControl", "RAID"},
                  {f.RAIDStatus, "RAIDStatus", "TLabel", "RAIDTab", "S/N #", false},
                  {f.StringGrid1, "StringGrid1", "TStringGrid", "RAIDTab", ""},
                  {f.StringGrid2, "StringGrid2", "TStringGrid", "RAIDTab", "", false},
                  {f.StayOnTop, "StayOnTop", "TCheckBox", "MainForm", "Stay On Top"},
                  {f.Message_Lbl, "Message_Lbl", "TLabel", "MainForm", "", false},
                  {f.LogoImage, "LogoImage", "TImage", "MainForm", ""},
                  {f.MainMenu1, "MainMenu1", "TMainMenu", "", ""},
                  {f.SetupMenu, "SetupMenu", "TMenuItem", "", "Setup(&S)"},
                  {f.MinMenu, "MinMenu", "TMenuItem", "", "Minimize(&I)"},
                  {f.ExitMenu, "ExitMenu", "TMenuItem", "", "Exit(&X)"},
                  {f.PopupMenu, "PopupMenu", "TPopupMenu", "", ""},
                  {f.MonitorPopup, "MonitorPopup", "TMenuItem", "", "&Monitor"},
                  {f.SetupPopup, "SetupPopup", "TMenuItem", "", "&Setup"},
                  {f.ExitPopup, "ExitPopup", "TMenuItem", "", "&Exit"},
              });
}

TEST_F(MainFormDesignTest, ReadingsStartAsLargeGreenBoldZero) {
    for (const platform::Label* reading :
         {form.CPUTemperture_Lbl, form.SYSTemperture_Lbl, form.LocalTemperture_Lbl,
          form.FAN1RPM_Lbl, form.FAN2RPM_Lbl, form.V3_Lbl, form.V5_Lbl, form.V12_Lbl,
          form.VCore_Lbl}) {
        SCOPED_TRACE(reading->name());
        EXPECT_EQ(reading->caption(), "0");
        EXPECT_EQ(reading->font().color, platform::colors::Green);
        EXPECT_TRUE(reading->font().bold);
        EXPECT_EQ(reading->font().heightPixels(), 32);
        // The reading must fit the label's own height.
        EXPECT_GE(reading->bounds().height, reading->font().heightPixels());
    }
}

TEST_F(MainFormDesignTest, MenusTabsGridsAndTimersAreSetUp) {
    EXPECT_EQ(form.MainMenu1->items,
              (std::vector<platform::MenuItem*>{form.SetupMenu, form.MinMenu, form.ExitMenu}));
    EXPECT_EQ(form.PopupMenu->items, (std::vector<platform::MenuItem*>{
                                         form.MonitorPopup, form.SetupPopup, form.ExitPopup}));

    EXPECT_EQ(form.MainPageControl->pages(),
              (std::vector<platform::TabSheet*>{form.MonitorTab, form.RAIDTab}));
    EXPECT_EQ(form.MainPageControl->activePage(), form.MonitorTab);

    EXPECT_EQ(form.StringGrid1->colCount(), 3);
    EXPECT_EQ(form.StringGrid1->rowCount(), 3);
    EXPECT_EQ(form.StringGrid2->colCount(), 2);
    EXPECT_EQ(form.StringGrid2->rowCount(), 3);

    EXPECT_TRUE(form.StayOnTop->checked());
    EXPECT_FALSE(form.LogoImage->picture().empty());

    expectTimers(form, {{form.MonitorTimer, "MonitorTimer", 1500, false},
                        {form.LogTimer, "LogTimer", 60000, true},
                        {form.BlinkTimer, "BlinkTimer", 700, false}});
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

TEST_F(MessageFormDesignTest, WindowIsABorderlessYellowPanel) {
    EXPECT_EQ(form.name(), "MessageForm");
    EXPECT_EQ(form.className(), "TMessageForm");
    EXPECT_EQ(form.borderStyle, platform::BorderStyle::None);
    EXPECT_EQ(form.color(), platform::colors::Yellow);
    EXPECT_EQ(form.clientWidth(), 293);
    EXPECT_EQ(form.clientHeight(), 81);
    EXPECT_EQ(form.menu, nullptr);
    EXPECT_FALSE(form.visible());
}

TEST_F(MessageFormDesignTest, ComponentsSitAtTheirDesignedPlaces) {
    const TMessageFormDesign& f = form;
    expectComponents(form, {
                               {f.Shape1, "Shape1", "TShape", "MessageForm", ""},
                               {f.Shape2, "Shape2", "TShape", "MessageForm", ""},
                               {f.Image1, "Image1", "TImage", "MessageForm", ""},
                               {f.Label1, "Label1", "TLabel", "MessageForm", "ALARM:"},
                               {f.ShowMessage_lbl, "ShowMessage_lbl", "TLabel", "MessageForm", ""},
                               {f.ExitButton, "ExitButton", "TButton", "MessageForm", "X"},
                           });
    struct Place {
        const Control* control;
        Rect bounds;
        bool sizeFixed;  // labels are placed, their size follows the text
    };
    const Place places[] = {
        {f.Shape1, {0, 0, 297, 81}, true},   {f.Shape2, {4, 5, 286, 72}, true},
        {f.Image1, {8, 8, 49, 49}, true},    {f.Label1, {120, 24}, false},
        {f.ShowMessage_lbl, {8, 56}, false}, {f.ExitButton, {264, 8, 25, 25}, true},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->name());
        EXPECT_EQ(p.control->bounds().left, p.bounds.left);
        EXPECT_EQ(p.control->bounds().top, p.bounds.top);
        if (p.sizeFixed) {
            EXPECT_EQ(p.control->bounds(), p.bounds);
        }
    }
    // Later components lie above earlier ones: frame, inner area, then the rest.
    const auto& order = form.components();
    EXPECT_EQ(order[0], f.Shape1);
    EXPECT_EQ(order[1], f.Shape2);
}

TEST_F(MessageFormDesignTest, ColoursFontsPictureAndTimer) {
    EXPECT_EQ(form.Shape1->brushColor, platform::colors::Red);
    EXPECT_EQ(form.Shape2->brushColor, platform::colors::Yellow);

    EXPECT_EQ(form.Label1->font().color, platform::colors::Red);
    EXPECT_TRUE(form.Label1->font().bold);
    EXPECT_EQ(form.Label1->font().heightPixels(), 19);
    EXPECT_EQ(form.ShowMessage_lbl->font().color, platform::colors::Red);
    EXPECT_TRUE(form.ShowMessage_lbl->font().bold);
    EXPECT_TRUE(form.ShowMessage_lbl->transparent);

    EXPECT_TRUE(form.Image1->center);
    EXPECT_TRUE(form.Image1->transparent);
    EXPECT_EQ(form.Image1->picture().width, 49);
    EXPECT_EQ(form.Image1->picture().height, 49);

    expectTimers(form, {{form.MessageTimer, "MessageTimer", 700, true}});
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
