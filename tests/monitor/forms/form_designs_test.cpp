// Tests of the three window designs: every component the behaviour and the
// language files rely on exists with its exact name, class, parent, caption
// and state; the trees are sound (unique names, controls inside their
// parents); the pictures have the sizes the designs are laid out for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "monitor/forms/KRSetFormDesign.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/forms/MessageFormDesign.h"
#include "monitor/forms/Pictures.h"

namespace qmv::monitor {
namespace {

using platform::Component;
using platform::Control;
using platform::Form;
using platform::Rect;

// One row of a component table. Visible and enabled default to true, so a row spells them out only
// where the design departs from that.
struct Expected {
    const Component* member;  // the design's member of that name
    std::string name;
    std::string className;
    std::string parent;  // visual parent; empty for non-visual components
    std::string caption;
    bool visible = true;
    bool enabled = true;
};

// Checks each row from two sides: the design's member and the lookup by name must lead to the same
// object. That catches a member that points to the wrong component as well as a misspelt name.
// What is compared after that depends on the kind of component.
void expectComponents(const Form& form, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        // Stops before the null pointer is used. A failed ASSERT leaves only this helper, so the
        // remaining rows go unchecked while the calling test carries on.
        ASSERT_NE(e.member, nullptr);
        EXPECT_EQ(e.member->name(), e.name);
        EXPECT_EQ(form.findComponent(e.name), e.member);
        // Owner and parent are different relations: the form owns every listed component, even one
        // that sits inside a group box.
        EXPECT_EQ(e.member->owner(), &form);
        EXPECT_EQ(e.member->className(), e.className);
        // Menu items have a caption but no place in the window. Their rows leave the parent empty,
        // and neither it nor the two state flags are compared.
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
    // The form's component list is flat and includes controls nested in group boxes and tabs, so
    // one loop reaches the whole tree without recursion.
    std::set<std::string> names;
    for (const Component* c : form.components()) {
        SCOPED_TRACE(c->name());
        EXPECT_FALSE(c->name().empty());
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(c->name()).second) << "duplicate name";
        const auto* control = dynamic_cast<const Control*>(c);
        if (control == nullptr) continue;
        ASSERT_NE(control->parent(), nullptr);
        // Accepts the form itself or something the form owns; a control placed inside another
        // form's group would fail here.
        EXPECT_TRUE(control->parent() == &form || control->parent()->owner() == &form);
        const Rect r = control->bounds();
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        // An exempt control has already passed the checks of name, parent and size; only the
        // position inside the parent is waived.
        if (overhanging.contains(c->name())) continue;
        // A control's position is relative to its parent, so only the width and height of this
        // rectangle matter, not where the parent itself lies.
        const Rect area = control->parent()->bounds();
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.left + r.width, area.width);
        EXPECT_LE(r.top + r.height, area.height);
    }
}

// Two rectangles intersect when they overlap on both axes. The comparisons are strict, so controls
// that merely touch are fine: with one ending at 10 and the next starting at 10, 10 < 10 is false.
bool intersects(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Visible siblings must not cover each other, or the window is unreadable;
// layered pairs the design intends are named. Pages of a page control share
// its area and show one at a time.
void expectNoOverlaps(const Form& form,
                      const std::set<std::pair<std::string, std::string>>& layered = {}) {
    // The form is put in first so that its direct children are compared too. Comparing siblings is
    // enough, because expectSoundTree keeps controls inside their parents: if two groups do not
    // overlap, neither do their contents.
    std::vector<const Control*> controls{&form};
    for (const Component* c : form.components()) {
        if (const auto* control = dynamic_cast<const Control*>(c)) controls.push_back(control);
    }
    for (const Control* parent : controls) {
        const auto& kids = parent->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            // Starting at i + 1 visits each pair once, with the earlier child as a. A pair in
            // layered must therefore name the earlier child first; the other way round it would
            // not be found.
            for (size_t j = i + 1; j < kids.size(); ++j) {
                const Control* a = kids[i];
                const Control* b = kids[j];
                const bool pages = dynamic_cast<const platform::TabSheet*>(a) != nullptr &&
                                   dynamic_cast<const platform::TabSheet*>(b) != nullptr;
                // Pairs with a hidden member are skipped, so this says nothing about a control
                // that is made visible later at run time.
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

// Timers have neither parent nor caption, but an interval and a running state, which a row of
// Expected could not hold.
struct TimerExpected {
    const platform::Timer* timer;
    std::string name;
    uint32_t interval;
    bool enabled;
};

// Compares the member with the lookup by name, as expectComponents does, and then the state the
// timer has before any program code touches it.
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
    // The test framework builds a new fixture for each test, so each one sees a freshly built
    // design without an owner, and no test can spoil the state for another.
    TMainFormDesign form{nullptr};
};

// The menu bar needs two things: MainMenu1 must exist as a component and the form must refer to
// it. The form also has to stay hidden after construction, so that building the design alone shows
// no window.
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

// The sixth value in a row is the visible flag, so the rows ending in false are controls that
// start hidden: the System2 pair, the RAID status line, the second grid and the message line.
// Captions are compared exactly, including the blank at the end of "Voltage ".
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
                  {f.HistoryMenu, "HistoryMenu", "TMenuItem", "", "History(&H)"},
                  {f.HistoryPopup, "HistoryPopup", "TMenuItem", "", "&History"},
              });
}

TEST_F(MainFormDesignTest, ReadingsStartAsLargeGreenBoldZero) {
    // The nine value labels share one look. Message_Lbl is left out because it starts empty and
    // hidden.
    for (const platform::Label* reading :
         {form.CPUTemperture_Lbl, form.SYSTemperture_Lbl, form.LocalTemperture_Lbl,
          form.FAN1RPM_Lbl, form.FAN2RPM_Lbl, form.V3_Lbl, form.V5_Lbl, form.V12_Lbl,
          form.VCore_Lbl}) {
        SCOPED_TRACE(reading->name());
        EXPECT_EQ(reading->caption(), "0");
        // Green is also the colour the monitor cycle gives a normal reading, so a window that has
        // not been updated yet does not look like an alarm.
        EXPECT_EQ(reading->font().color, platform::colors::Green);
        EXPECT_TRUE(reading->font().bold);
        EXPECT_EQ(reading->font().heightPixels(), 32);
        // The reading must fit the label's own height.
        EXPECT_GE(reading->bounds().height, reading->font().heightPixels());
    }
}

TEST_F(MainFormDesignTest, MenusTabsGridsAndTimersAreSetUp) {
    // Whole lists are compared, so a missing, additional or reordered entry fails. The two menus
    // hold separate item objects: the bar has SetupMenu where the popup menu has SetupPopup.
    EXPECT_EQ(form.MainMenu1->items,
              (std::vector<platform::MenuItem*>{form.SetupMenu, form.HistoryMenu, form.MinMenu,
                                                form.ExitMenu}));
    EXPECT_EQ(form.PopupMenu->items,
              (std::vector<platform::MenuItem*>{form.MonitorPopup, form.SetupPopup,
                                                form.HistoryPopup, form.ExitPopup}));

    EXPECT_EQ(form.MainPageControl->pages(),
              (std::vector<platform::TabSheet*>{form.MonitorTab, form.RAIDTab}));
    // The window opens on the readings, not on the RAID page.
    EXPECT_EQ(form.MainPageControl->activePage(), form.MonitorTab);

    // The visible grid has three columns, the hidden one two; both have three rows.
    EXPECT_EQ(form.StringGrid1->colCount(), 3);
    EXPECT_EQ(form.StringGrid1->rowCount(), 3);
    EXPECT_EQ(form.StringGrid2->colCount(), 2);
    EXPECT_EQ(form.StringGrid2->rowCount(), 3);

    EXPECT_TRUE(form.StayOnTop->checked());
    EXPECT_FALSE(form.LogoImage->picture().empty());

    // Only the log timer runs from the start. The monitor and blink timers have their intervals
    // set but wait until something enables them.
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
    // Comparing two truth values checks both directions: a component with the suffix must be in
    // the set, and one in the set must have the suffix. A reading that is missing altogether goes
    // unnoticed here and is caught by the component table instead. The search is case-sensitive.
    for (const Component* c : form.components()) {
        EXPECT_EQ(c->name().find("_Lbl") != std::string::npos, readings.contains(c->name()))
            << c->name();
    }
}

// ---------------------------------------------------------------- popup

class MessageFormDesignTest : public ::testing::Test {
  protected:
    // As with the main window, each test gets its own freshly built popup.
    TMessageFormDesign form{nullptr};
};

// The window has no system border and no menu. What looks like its frame is drawn by the two
// shapes checked in the next test.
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
    // The table of components says nothing about positions, so this second table adds them for the
    // parts whose layout makes up the popup.
    struct Place {
        const Control* control;
        Rect bounds;
        bool sizeFixed;  // labels are placed, their size follows the text
    };
    // Shape1 is the frame and Shape2 the area inside it. Starting at 4 and 5 and ending at 290 and
    // 77, Shape2 leaves a strip of 3 to 5 pixels of the frame visible in a window of 293 by 81.
    const Place places[] = {
        {f.Shape1, {0, 0, 297, 81}, true},   {f.Shape2, {4, 5, 286, 72}, true},
        {f.Image1, {8, 8, 49, 49}, true},    {f.Label1, {120, 24}, false},
        {f.ShowMessage_lbl, {8, 56}, false}, {f.ExitButton, {264, 8, 25, 25}, true},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->name());
        EXPECT_EQ(p.control->bounds().left, p.bounds.left);
        EXPECT_EQ(p.control->bounds().top, p.bounds.top);
        // For the two labels only left and top are compared; the table leaves out their width and
        // height.
        if (p.sizeFixed) {
            EXPECT_EQ(p.control->bounds(), p.bounds);
        }
    }
    // Later components lie above earlier ones: frame, inner area, then the rest.
    const auto& order = form.components();
    // If the frame were created after the inner area, its red would cover the yellow and
    // everything placed before it.
    EXPECT_EQ(order[0], f.Shape1);
    EXPECT_EQ(order[1], f.Shape2);
}

TEST_F(MessageFormDesignTest, ColoursFontsPictureAndTimer) {
    // A red shape under a yellow one gives the red border. The inner yellow equals the form's own
    // colour.
    EXPECT_EQ(form.Shape1->brushColor, platform::colors::Red);
    EXPECT_EQ(form.Shape2->brushColor, platform::colors::Yellow);

    EXPECT_EQ(form.Label1->font().color, platform::colors::Red);
    EXPECT_TRUE(form.Label1->font().bold);
    EXPECT_EQ(form.Label1->font().heightPixels(), 19);
    EXPECT_EQ(form.ShowMessage_lbl->font().color, platform::colors::Red);
    EXPECT_TRUE(form.ShowMessage_lbl->font().bold);
    // Without a background of its own the message text lies directly on the yellow area.
    EXPECT_TRUE(form.ShowMessage_lbl->transparent);

    EXPECT_TRUE(form.Image1->center);
    EXPECT_TRUE(form.Image1->transparent);
    // The picture is exactly as large as Image1, 49 by 49, so it fills the control without being
    // scaled or cut.
    EXPECT_EQ(form.Image1->picture().width, 49);
    EXPECT_EQ(form.Image1->picture().height, 49);

    // Unlike the main window's blink timer, which starts disabled with the same interval of 700,
    // this one is enabled by the design itself.
    expectTimers(form, {{form.MessageTimer, "MessageTimer", 700, true}});
}

// ---------------------------------------------------------------- settings dialog

class KRSetFormDesignTest : public ::testing::Test {
  protected:
    // Each test builds the settings dialog anew, so the expected states are those of the bare
    // design, before any stored setting is loaded.
    TKRSetFormDesign form{nullptr};
};

// Unlike the main window this one uses the dialog border and has no menu, but it is also centred
// and starts hidden.
TEST_F(KRSetFormDesignTest, WindowIsACentredDialog) {
    EXPECT_EQ(form.name(), "KRSetForm");
    EXPECT_EQ(form.className(), "TKRSetForm");
    EXPECT_EQ(form.caption(), "Setting");
    EXPECT_EQ(form.borderStyle, platform::BorderStyle::Dialog);
    EXPECT_EQ(form.position, platform::FormPosition::ScreenCenter);
    EXPECT_EQ(form.clientWidth(), 614);
    EXPECT_EQ(form.clientHeight(), 525);
    EXPECT_EQ(form.menu, nullptr);
    EXPECT_FALSE(form.visible());
}

TEST_F(KRSetFormDesignTest, ComponentsCarryTheirDesignedNamesCaptionsAndStates) {
    const TKRSetFormDesign& f = form;
    // Both constants are false and exist to make the rows readable. A hidden control uses the
    // sixth value; a disabled one has to write true for visible first and put disabled in the
    // seventh.
    constexpr bool hidden = false;
    constexpr bool disabled = false;
    // Short names for the parents keep each row on one line. P is the password panel, which has
    // the same caption as the e-mail group E.
    const char* const D = "KRSetForm";
    const char* const M = "MonitorGBox";
    const char* const A = "AlarmItemGBox";
    const char* const T = "AlarmTypeGBox";
    const char* const L = "LogGBox";
    const char* const X = "TransparentGBox";
    const char* const E = "EmailGBox";
    const char* const P = "LoginGBox";
    // Numbers in the label names do not reliably tell the line. The hidden System2 line uses
    // Label_9 and MinLabel_9 but MaxLabel_6 and ToleranceLabel_5, while MaxLabel_9 belongs to the
    // log group. Label_6 is part of the 5 V line, and Label6 without the underscore is a hidden
    // label in the e-mail group. Tolerances start at 3 for temperatures and 30 for fans; the
    // voltage lines have none.
    expectComponents(
        form,
        {
            {f.MonitorGBox, "MonitorGBox", "TGroupBox", D, "Monitor Settings"},
            {f.DetectTime_Lbl, "DetectTime_Lbl", "TLabel", M, "Detect T(ms) "},
            {f.DetectTime_Edit, "DetectTime_Edit", "TEdit", M, "1000"},
            {f.TempertureDetect_chk, "TempertureDetect_chk", "TCheckBox", M, "Temperature"},
            {f.FANDetect_chk, "FANDetect_chk", "TCheckBox", M, "Fan Speed"},
            {f.VolDetect_chk, "VolDetect_chk", "TCheckBox", M, "Voltage"},
            {f.RAIDDetect_chk, "RAIDDetect_chk", "TCheckBox", M, "RAID"},

            {f.AlarmItemGBox, "AlarmItemGBox", "TGroupBox", D, "Alarm Settings"},
            {f.AlarmCPU_chk, "AlarmCPU_chk", "TCheckBox", A, "CPU Temperature Alarm"},
            {f.MinCPU_Edit, "MinCPU_Edit", "TEdit", A, "0"},
            {f.MaxCPU_Edit, "MaxCPU_Edit", "TEdit", A, "0"},
            {f.CPUTolerance_Edit, "CPUTolerance_Edit", "TEdit", A, "3"},
            {f.AlarmSYS_chk, "AlarmSYS_chk", "TCheckBox", A, "System1 Temperature Alarm"},
            {f.MinSYS_Edit, "MinSYS_Edit", "TEdit", A, "0"},
            {f.MaxSYS_Edit, "MaxSYS_Edit", "TEdit", A, "0"},
            {f.SYSTolerance_Edit, "SYSTolerance_Edit", "TEdit", A, "3"},
            {f.AlarmLocal_chk, "AlarmLocal_chk", "TCheckBox", A, "System2 Temperature Alarm",
             hidden},
            {f.MinLocal_Edit, "MinLocal_Edit", "TEdit", A, "0", hidden},
            {f.MaxLocal_Edit, "MaxLocal_Edit", "TEdit", A, "0", hidden},
            {f.LocalTolerance_Edit, "LocalTolerance_Edit", "TEdit", A, "3", hidden},
            {f.AlarmFAN1_chk, "AlarmFAN1_chk", "TCheckBox", A, "CPU Fan Alarm"},
            {f.MinFAN1_Edit, "MinFAN1_Edit", "TEdit", A, "0"},
            {f.MaxFAN1_Edit, "MaxFAN1_Edit", "TEdit", A, "0"},
            {f.FAN1Tolerance_Edit, "FAN1Tolerance_Edit", "TEdit", A, "30"},
            {f.AlarmFAN2_chk, "AlarmFAN2_chk", "TCheckBox", A, "System Fan Alarm"},
            {f.MinFAN2_Edit, "MinFAN2_Edit", "TEdit", A, "0"},
            {f.MaxFAN2_Edit, "MaxFAN2_Edit", "TEdit", A, "0"},
            {f.FAN2Tolerance_Edit, "FAN2Tolerance_Edit", "TEdit", A, "30"},
            {f.AlarmV3_chk, "AlarmV3_chk", "TCheckBox", A, "3.3 V Alarm"},
            {f.MinV3_Edit, "MinV3_Edit", "TEdit", A, "0"},
            {f.MaxV3_Edit, "MaxV3_Edit", "TEdit", A, "0"},
            {f.AlarmV5_chk, "AlarmV5_chk", "TCheckBox", A, "5 V Alarm"},
            {f.MinV5_Edit, "MinV5_Edit", "TEdit", A, "0"},
            {f.MaxV5_Edit, "MaxV5_Edit", "TEdit", A, "0"},
            {f.AlarmV12_chk, "AlarmV12_chk", "TCheckBox", A, "12 V Alarm"},
            {f.MinV12_Edit, "MinV12_Edit", "TEdit", A, "0"},
            {f.MaxV12_Edit, "MaxV12_Edit", "TEdit", A, "0"},
            {f.AlarmVcore_chk, "AlarmVcore_chk", "TCheckBox", A, "Vcore Alarm"},
            {f.MinVcore_Edit, "MinVcore_Edit", "TEdit", A, "0"},
            {f.MaxVcore_Edit, "MaxVcore_Edit", "TEdit", A, "0"},
            {f.Label_1, "Label_1", "TLabel", A, "< CPU  <"},
            {f.Label_2, "Label_2", "TLabel", A, "<  SYS  <"},
            {f.Label_3, "Label_3", "TLabel", A, "< FAN1 <"},
            {f.Label_4, "Label_4", "TLabel", A, "< FAN2 <"},
            {f.Label_5, "Label_5", "TLabel", A, "< 3.3V <"},
            {f.Label_6, "Label_6", "TLabel", A, "<  5V  <"},
            {f.Label_7, "Label_7", "TLabel", A, "< 12V  <"},
            {f.Label_8, "Label_8", "TLabel", A, "< Vcore <"},
            {f.Label_9, "Label_9", "TLabel", A, "< SYS2 <", hidden},
            {f.MinLabel_1, "MinLabel_1", "TLabel", A, "Min"},
            {f.MinLabel_2, "MinLabel_2", "TLabel", A, "Min"},
            {f.MinLabel_3, "MinLabel_3", "TLabel", A, "Min"},
            {f.MinLabel_4, "MinLabel_4", "TLabel", A, "Min"},
            {f.MinLabel_5, "MinLabel_5", "TLabel", A, "Min"},
            {f.MinLabel_V5, "MinLabel_V5", "TLabel", A, "Min"},
            {f.MinLabel_7, "MinLabel_7", "TLabel", A, "Min"},
            {f.MinLabel_8, "MinLabel_8", "TLabel", A, "Min"},
            {f.MinLabel_9, "MinLabel_9", "TLabel", A, "Min", hidden},
            {f.MaxLabel_1, "MaxLabel_1", "TLabel", A, "Max"},
            {f.MaxLabel_2, "MaxLabel_2", "TLabel", A, "Max"},
            {f.MaxLabel_3, "MaxLabel_3", "TLabel", A, "Max"},
            {f.MaxLabel_4, "MaxLabel_4", "TLabel", A, "Max"},
            {f.MaxLabel_5, "MaxLabel_5", "TLabel", A, "Max"},
            {f.MaxLabel_6, "MaxLabel_6", "TLabel", A, "Max", hidden},
            {f.MaxLabel_V5, "MaxLabel_V5", "TLabel", A, "Max"},
            {f.MaxLabel_7, "MaxLabel_7", "TLabel", A, "Max"},
            {f.MaxLabel_8, "MaxLabel_8", "TLabel", A, "Max"},
            {f.ToleranceLabel_1, "ToleranceLabel_1", "TLabel", A, "Tolerance"},
            {f.ToleranceLabel_2, "ToleranceLabel_2", "TLabel", A, "Tolerance"},
            {f.ToleranceLabel_3, "ToleranceLabel_3", "TLabel", A, "Tolerance"},
            {f.ToleranceLabel_4, "ToleranceLabel_4", "TLabel", A, "Tolerance"},
            {f.ToleranceLabel_5, "ToleranceLabel_5", "TLabel", A, "Tolerance", hidden},

            {f.AlarmTypeGBox, "AlarmTypeGBox", "TGroupBox", D, "Alarm Message Settings"},
            {f.Alarm_Popup_Msg_chk, "Alarm_Popup_Msg_chk", "TCheckBox", T, "Popup message alarm"},
            {f.Alarm_Popup_Window_chk, "Alarm_Popup_Window_chk", "TCheckBox", T,
             "Popup window alarm"},
            {f.Alarm_Email_chk, "Alarm_Email_chk", "TCheckBox", T, "E-mail alarm"},

            {f.LogGBox, "LogGBox", "TGroupBox", D, "Log"},
            {f.LogEnable_chk, "LogEnable_chk", "TCheckBox", L, "Enable"},
            {f.LogTime_Edit, "LogTime_Edit", "TEdit", L, "1"},
            {f.Label_12, "Label_12", "TLabel", L, "Min"},
            {f.OpenLog_cmd, "OpenLog_cmd", "TButton", L, "Open Log"},
            {f.MaxLabel_9, "MaxLabel_9", "TLabel", L, "Max"},
            {f.LogMaxTime_Edit, "LogMaxTime_Edit", "TEdit", L, "45"},
            {f.LogDay_lbl, "LogDay_lbl", "TLabel", L, "day"},

            {f.TransparentGBox, "TransparentGBox", "TGroupBox", D, "Form Transparent"},
            {f.TransparentTrackBar, "TransparentTrackBar", "TTrackBar", X, ""},
            {f.Label_10, "Label_10", "TLabel", X, "0"},
            {f.Label_11, "Label_11", "TLabel", X, "90"},

            {f.Language_cmb, "Language_cmb", "TComboBox", D, "English"},

            {f.EmailGBox, "EmailGBox", "TGroupBox", D, "Email Settings"},
            {f.SMTPService_lbl, "SMTPService_lbl", "TLabel", E, "SMTP Server (ip or domain name):"},
            {f.SMTP_Edit, "SMTP_Edit", "TEdit", E, ""},
            {f.SMTPUserName_lbl, "SMTPUserName_lbl", "TLabel", E, "SMTP User Name:"},
            {f.SMTPName_Edit, "SMTPName_Edit", "TEdit", E, ""},
            {f.SMTPPassword_lbl, "SMTPPassword_lbl", "TLabel", E, "SMTP Password:"},
            {f.SMTPPassword_Edit, "SMTPPassword_Edit", "TEdit", E, ""},
            {f.SSL_lbl, "SSL_lbl", "TLabel", E, "SSL"},
            {f.SSLEnable_chk, "SSLEnable_chk", "TCheckBox", E, "Authentication"},
            {f.SSLPort_lbl, "SSLPort_lbl", "TLabel", E, "Port:"},
            {f.SSLPort_Edit, "SSLPort_Edit", "TEdit", E, "465"},
            {f.SSLEncry_lbl, "SSLEncry_lbl", "TLabel", E, "Encryption:"},
            {f.SSLEncry_cmb, "SSLEncry_cmb", "TComboBox", E, ""},
            {f.Test_cmd, "Test_cmd", "TButton", E, "Test"},
            {f.MailAddress_lbl, "MailAddress_lbl", "TLabel", E, "Send To (mail address):"},
            {f.ToAddress_Edit, "ToAddress_Edit", "TEdit", E, ""},
            {f.MailSubject_lbl, "MailSubject_lbl", "TLabel", E, "Mail Subject:"},
            {f.MailSubject_Edit, "MailSubject_Edit", "TEdit", E, ""},
            {f.PCName_lbl, "PCName_lbl", "TLabel", E, "PCName_lbl"},
            {f.Label6, "Label6", "TLabel", E, "Alarm Message:", hidden},
            {f.AlarmMessage_Edit, "AlarmMessage_Edit", "TEdit", E, "", hidden},

            {f.LoginGBox, "LoginGBox", "TGroupBox", D, "Email Settings"},
            {f.Password_lbl, "Password_lbl", "TLabel", P, "Password:"},
            {f.edPasswd, "edPasswd", "TEdit", P, ""},
            {f.ChangePass_chk, "ChangePass_chk", "TCheckBox", P, "Change Password"},
            {f.NewPassword_lbl, "NewPassword_lbl", "TLabel", P, "New Password:"},
            {f.N1Password_txt, "N1Password_txt", "TEdit", P, "", true, disabled},
            {f.ConfirmPassword_lbl, "ConfirmPassword_lbl", "TLabel", P, "Confirm New Password:"},
            {f.N2Password_txt, "N2Password_txt", "TEdit", P, "", true, disabled},
            {f.Password_OK_cmd, "Password_OK_cmd", "TButton", P, "Open Setting"},
            {f.Image1, "Image1", "TImage", P, ""},

            {f.OK_cmd, "OK_cmd", "TButton", D, "&OK"},
            {f.Cancel_cmd, "Cancel_cmd", "TButton", D, "&Cancel"},
        });
}

// The password panel hides the e-mail settings simply by lying on top of them, so it needs exactly
// the same rectangle. If one of the two is moved or resized, the other has to follow.
TEST_F(KRSetFormDesignTest, PasswordPanelCoversTheEmailGroup) {
    const Rect designed{176, 8, 345, 241};
    EXPECT_EQ(form.EmailGBox->bounds(), designed);
    EXPECT_EQ(form.LoginGBox->bounds(), designed);
    // Created later means drawn above: after the group and all its contents.
    const auto& order = form.components();
    // Gives the place in the creation order. For a component that is not in the list it returns
    // the list's size, which would pass as the topmost; the component table is what proves that
    // the panel is there.
    auto index = [&order](const Component* c) {
        return std::find(order.begin(), order.end(), c) - order.begin();
    };
    EXPECT_GT(index(form.LoginGBox), index(form.EmailGBox));
    for (const Control* inside : form.EmailGBox->children()) {
        EXPECT_GT(index(form.LoginGBox), index(inside)) << inside->name();
    }

    // The name Image1 also occurs in the popup. Names need to be unique only within one form.
    EXPECT_EQ(form.Image1->bounds().width, 150);
    EXPECT_EQ(form.Image1->bounds().height, 33);
    EXPECT_TRUE(form.Image1->transparent);
    // Control and picture are both 150 by 33, so the picture is shown without scaling.
    EXPECT_EQ(form.Image1->picture().width, 150);
    EXPECT_EQ(form.Image1->picture().height, 33);
}

TEST_F(KRSetFormDesignTest, EditAndBoxStatesAsDesigned) {
    // Only the four password fields hide what is typed; digits-only and
    // right alignment are added at run time, not by the design.
    const std::set<std::string> passwords{"SMTPPassword_Edit", "edPasswd", "N1Password_txt",
                                          "N2Password_txt"};
    for (const Component* c : form.components()) {
        // The loop looks at each edit field of the form, so a new one is covered without a change
        // here. If it is to hide its text, its name must be added to the set above.
        if (const auto* edit = dynamic_cast<const platform::Edit*>(c)) {
            SCOPED_TRACE(c->name());
            // A zero character means the text is shown as typed.
            EXPECT_EQ(edit->passwordChar, passwords.contains(c->name()) ? '*' : '\0');
            EXPECT_FALSE(edit->digitsOnly);
            EXPECT_FALSE(edit->rightAligned);
        }
        // The 5 V alarm is on until a chip that reads 5 V loads its setting.
        if (const auto* box = dynamic_cast<const platform::CheckBox*>(c)) {
            // Comparing with the one exception checks both sides at once: AlarmV5_chk must be
            // ticked and each other box must not be.
            EXPECT_EQ(box->checked(), box == form.AlarmV5_chk) << c->name();
        }
    }

    // The order counts as well as the names, since a choice in the list is identified by its
    // index.
    EXPECT_EQ(form.SSLEncry_cmb->items(),
              (std::vector<std::string>{"None", "SSLv2", "SSLv23", "SSLv3", "TLSv1"}));
    // Index -1 means that nothing is selected yet, in line with the empty caption this box has in
    // the component table.
    EXPECT_EQ(form.SSLEncry_cmb->itemIndex(), -1);

    // The range matches the labels "0" and "90" beside the bar. Arrow steps, page steps and tick
    // marks all use 10, so the keys stop at the marks.
    const platform::TrackBar& bar = *form.TransparentTrackBar;
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 90);
    EXPECT_EQ(bar.lineSize, 10);
    EXPECT_EQ(bar.pageSize, 10);
    EXPECT_EQ(bar.frequency, 10);
    EXPECT_EQ(bar.position(), 0);

    EXPECT_EQ(form.PCName_lbl->font().color, platform::colors::Blue);
}

// Each alarm line reads "[x] item  Min [ ] < item < [ ] Max  Tolerance [ ]":
// its box, edits and headings share one line and the lines do not collide.
TEST_F(KRSetFormDesignTest, AlarmLinesKeepTheirPartsTogether) {
    const TKRSetFormDesign& f = form;
    struct Line {
        std::vector<const Control*> parts;
    };
    // The order in this table is the expectation: lines from top to bottom and, within a line,
    // parts from left to right. Temperature and fan lines have eight parts, voltage lines six
    // because they have no tolerance. The hidden System2 line comes last.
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
    // Parts of different height are lined up by their centres, not their tops. An edit at top 20
    // with height 21 and a box at top 22 with height 17 both give 30.
    auto middle = [](const Control* c) { return c->bounds().top + c->bounds().height / 2; };
    // Starts below any valid position, so the first line passes the comparison.
    int previousMiddle = -1;
    for (const Line& line : lines) {
        const Control* first = line.parts.front();
        SCOPED_TRACE(first->name());
        const int lineMiddle = middle(first);
        // This proves only the order of the lines. That visible parts of neighbouring lines do not
        // cover each other is checked by expectNoOverlaps.
        EXPECT_GT(lineMiddle, previousMiddle);
        previousMiddle = lineMiddle;
        // Starting at 0 also keeps the first part from beginning left of the group's edge.
        int previousRight = 0;
        for (const Control* part : line.parts) {
            // The two pixels allow for the halves lost in the integer division and for small
            // differences in height.
            EXPECT_NEAR(middle(part), lineMiddle, 2) << part->name();
            // A part may begin exactly where the one before it ends, but not earlier.
            EXPECT_GE(part->bounds().left, previousRight) << part->name() << " out of order";
            previousRight = part->bounds().left + part->bounds().width;
            // A line is shown or hidden as a whole. A stray label left visible in the hidden
            // System2 line would be caught here.
            EXPECT_EQ(part->visible(), first->visible()) << part->name();
        }
    }
}

// ---------------------------------------------------------------- all forms

TEST(FormDesigns, TreesHaveUniqueNamesAndControlsInsideTheirParents) {
    {
        // Each form has its own block, so it is destroyed and its trace message removed before the
        // next one is built.
        SCOPED_TRACE("MainForm");
        TMainFormDesign form{nullptr};
        expectSoundTree(form);
    }
    {
        SCOPED_TRACE("MessageForm");
        TMessageFormDesign form{nullptr};
        // Shape1 is 297 wide in a window of 293, so it runs 4 pixels over the right edge and needs
        // the exemption.
        expectSoundTree(form, {"Shape1"});
    }
    {
        SCOPED_TRACE("KRSetForm");
        TKRSetFormDesign form{nullptr};
        // No exemption is given here, so even the hidden controls of the dialog must lie inside
        // their groups.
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
        // The main window has no layered pair, so visible siblings must keep clear of each other
        // on the form, on both tabs and in the groups.
        expectNoOverlaps(form);
    }
    {
        SCOPED_TRACE("KRSetForm");
        TKRSetFormDesign form{nullptr};
        // Both panels are visible in the design and share one rectangle, so the pair has to be
        // named. EmailGBox comes first because it is created first, and the lookup depends on that
        // order.
        expectNoOverlaps(form, {{"EmailGBox", "LoginGBox"}});
    }
}

// ---------------------------------------------------------------- pictures

TEST(Pictures, HaveTheSizesTheDesignsAreLaidOutFor) {
    // Holds the finished picture by value, so each one is drawn once while the table is built.
    struct Case {
        const char* name;
        platform::Picture picture;
        int width;
        int height;
    };
    // The logo is measured against the constant the code publishes for it; the other sizes are
    // written out because the designs give those controls fixed bounds or because the size is
    // requested in the call.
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
        // There is one element per pixel, for example 49 * 49 = 2401 for the alarm sign. Width and
        // height alone could be right while the data is too short, and code that indexes by them
        // would then read past the end.
        EXPECT_EQ(c.picture.rgba.size(), static_cast<size_t>(c.width * c.height));
    }
    // A requested size of zero yields an empty picture, not an error.
    EXPECT_TRUE(trayIconPicture(0).empty());
}

// The alarm sign and the padlock lie on coloured windows: their background
// must be see-through, the sign itself opaque.
TEST(Pictures, AlarmSignAndPadlockHaveATransparentBackground) {
    // Pixels are stored row by row, so the index is y * width + x, and the lowest byte of a pixel
    // is its opacity. The point must lie inside the picture, because the index is not checked.
    auto alpha = [](const platform::Picture& p, int x, int y) {
        return p.rgba[static_cast<size_t>(y * p.width + x)] & 0xFF;
    };
    const platform::Picture alarm = alarmPicture();
    // The first two points are the corners of the first row. The third, index 24 * 49 + 24 = 1200,
    // is the exact middle of the 2401 pixels and so lies on the sign.
    EXPECT_EQ(alpha(alarm, 0, 0), 0u);
    EXPECT_EQ(alpha(alarm, 48, 0), 0u);
    EXPECT_EQ(alpha(alarm, 24, 24), 0xFFu);
    const platform::Picture padlock = padlockPicture();
    // The last pixel of the first row is background. The point at 14, 25 lies on the padlock at
    // the left, index 25 * 150 + 14 = 3764; moving the drawing inside the picture means choosing
    // new points here.
    EXPECT_EQ(alpha(padlock, 149, 0), 0u);
    EXPECT_EQ(alpha(padlock, 14, 25), 0xFFu);
}

}  // namespace
}  // namespace qmv::monitor
