/*
 * Builds the main window from fixed pixel rectangles: a page control with a monitor tab and a RAID
 * tab, a strip of controls below it, two menus and three timers. The constructor creates the page
 * control first, because both tab builders use it as parent, and then selects the monitor tab. The
 * helpers in the unnamed namespace place a control and pair each reading's caption with its value.
 * Results are kept in the member pointers, which other code uses to update the window. Only
 * showRaidReasonOnTab changes the layout after construction.
 */
#include "monitor/forms/MainFormDesign.h"

#include <algorithm>
#include <string>

#include "monitor/forms/Pictures.h"

namespace qmv::monitor {

namespace {

using platform::Control;
using platform::Label;
using platform::Rect;

// Window and containers: the page control fills the client area above the
// bottom strip, each tab holds its groups.
constexpr int kClientWidth = 305;
// The page control ends at 4 + 352 = 356 and the strip's controls start at 359 or lower, so a
// taller page control also needs a taller window and a lower strip.
constexpr int kClientHeight = 385;
constexpr Rect kPageControl{4, 4, 297, 352};
constexpr Rect kTabSheet{4, 24, 289, 324};
// The three groups stack with gaps of 4: they cover 4 to 84, 88 to 168 and 172 to 320, which
// leaves 4 of the tab sheet's 324. Changing one height means moving the groups below it.
constexpr Rect kTempGroup{4, 4, 281, 80};
constexpr Rect kFanGroup{4, 88, 281, 80};
constexpr Rect kVoltageGroup{4, 172, 281, 148};

// A reading is a caption with its value below it, in one cell of a group.
struct Cell {
    int left;
    int top;
    int width;
};
constexpr int kCaptionHeight = 13;
constexpr int kValueGap = 1;
constexpr int kValueHeight = 39;  // the 32-pixel digits and their leading
constexpr int kValueFontPixels = 32;
constexpr int kFirstRowTop = 18;
// The first row's values end at 18 + 13 + 1 + 39 = 71, so this row starts clear of them. It ends
// at 80 + 53 = 133, inside the voltage group's 148.
constexpr int kSecondRowTop = 80;
// Three temperatures side by side; fans and voltages two per row.
constexpr int kNarrowWidth = 80;
// Columns are 80 wide with 12 between them, and the last ends at 276 of the group's 281 pixels.
constexpr int kNarrowColumns[] = {12, 104, 196};
constexpr int kWideWidth = 120;
constexpr int kWideColumns[] = {12, 146};

constexpr Rect kRaidStatus{8, 8, 273, 13};
// Three rows of 37 pixels and their grid lines.
constexpr Rect kRaidGrid{8, 28, 273, 119};
constexpr Rect kDiskGrid{8, 155, 273, 80};
constexpr int kRaidGridRowHeight = 37;
constexpr int kRaidGridCols = 3;
constexpr int kRaidGridRows = 3;
constexpr int kDiskGridCols = 2;
constexpr int kDiskGridRows = 3;

// Bottom strip below the page control.
constexpr Rect kStayOnTop{8, 362, 97, 17};
constexpr Rect kMessageLine{110, 364, 86, 13};
constexpr Rect kLogo{201, 359, kLogoPictureSize.width, kLogoPictureSize.height};

constexpr uint32_t kMonitorInterval = 1500;
constexpr uint32_t kLogInterval = 60000;
constexpr uint32_t kBlinkInterval = 700;

// Sets the parent before the bounds, which are relative to that parent. Without a caption argument
// it still calls setCaption with an empty string, so whatever caption the control had is replaced.
// It returns the address of the control passed in, so the result can go straight into a member.
template <class T>
T* placed(T& control, Control& parent, Rect bounds, const std::string& caption = {}) {
    control.setParent(&parent);
    control.setBounds(bounds);
    control.setCaption(caption);
    return &control;
}

Label* readingCaption(platform::Form& form, Control& group, const std::string& name,
                      const std::string& caption, Cell cell) {
    return placed(form.make<Label>(name), group, {cell.left, cell.top, cell.width, kCaptionHeight},
                  caption);
}

// Readings start at "0" in large green bold digits.
Label* readingValue(platform::Form& form, Control& group, const std::string& name, Cell cell) {
    // The value lies under its caption in the same cell: a cell with top 18 puts the caption at 18
    // to 31 and the value at 32. Caption and value must therefore be given the same Cell.
    Label* value =
        placed(form.make<Label>(name), group,
               {cell.left, cell.top + kCaptionHeight + kValueGap, cell.width, kValueHeight}, "0");
    // This is a local copy of the font; the label changes only when setFont hands it back.
    platform::Font font = value->font();
    font.size = platform::Font::pointsFromPixels(kValueFontPixels);
    font.color = platform::colors::Green;
    font.bold = true;
    value->setFont(font);
    return value;
}

}  // namespace

TMainFormDesign::TMainFormDesign(platform::Component* owner)
    : Form(owner, "MainForm", "TMainForm") {
    setCaption("H/W Status Monitor");
    borderStyle = platform::BorderStyle::Single;
    borderIcons.minimize = false;  // minimising hides it to the tray instead
    position = platform::FormPosition::ScreenCenter;
    setClientSize(kClientWidth, kClientHeight);

    // Must come before the two tab builders, which dereference MainPageControl to give their
    // sheets a parent.
    MainPageControl = placed(make<platform::PageControl>("MainPageControl"), *this, kPageControl);
    buildMonitorTab();
    buildRaidTab();
    // Needs MonitorTab, which is null until buildMonitorTab has run.
    MainPageControl->setActivePage(MonitorTab);

    StayOnTop = placed(make<platform::CheckBox>("StayOnTop"), *this, kStayOnTop, "Stay On Top");
    StayOnTop->setChecked(true);
    Message_Lbl = placed(make<Label>("Message_Lbl"), *this, kMessageLine);
    // Starts hidden and without text, so whoever sets a message must also make the label visible.
    Message_Lbl->setVisible(false);
    LogoImage = placed(make<platform::Image>("LogoImage"), *this, kLogo);
    LogoImage->center = true;
    LogoImage->setPicture(logoPicture());

    buildMenus();
    buildTimers();
}

void TMainFormDesign::buildMonitorTab() {
    MonitorTab =
        placed(make<platform::TabSheet>("MonitorTab"), *MainPageControl, kTabSheet, "Monitor");

    TempGBox = placed(make<platform::GroupBox>("TempGBox"), *MonitorTab, kTempGroup, "Temperature");
    const Cell cpuTemp{kNarrowColumns[0], kFirstRowTop, kNarrowWidth};
    const Cell sysTemp{kNarrowColumns[1], kFirstRowTop, kNarrowWidth};
    const Cell localTemp{kNarrowColumns[2], kFirstRowTop, kNarrowWidth};
    CPUTemp = readingCaption(*this, *TempGBox, "CPUTemp", "CPU", cpuTemp);
    CPUTemperture_Lbl = readingValue(*this, *TempGBox, "CPUTemperture_Lbl", cpuTemp);
    SYSTemp = readingCaption(*this, *TempGBox, "SYSTemp", "System1", sysTemp);
    SYSTemperture_Lbl = readingValue(*this, *TempGBox, "SYSTemperture_Lbl", sysTemp);
    // The second system sensor exists on few boards; the cycle shows it.
    LocalTemp = readingCaption(*this, *TempGBox, "LocalTemp", "System2", localTemp);
    LocalTemperture_Lbl = readingValue(*this, *TempGBox, "LocalTemperture_Lbl", localTemp);
    // Caption and value are separate controls, so both have to be hidden here and both shown again
    // together.
    LocalTemp->setVisible(false);
    LocalTemperture_Lbl->setVisible(false);

    FanGBox =
        placed(make<platform::GroupBox>("FanGBox"), *MonitorTab, kFanGroup, "Fan Speed (rpm)");
    const Cell cpuFan{kWideColumns[0], kFirstRowTop, kWideWidth};
    const Cell systemFan{kWideColumns[1], kFirstRowTop, kWideWidth};
    CPUFan = readingCaption(*this, *FanGBox, "CPUFan", "CPU Fan", cpuFan);
    FAN1RPM_Lbl = readingValue(*this, *FanGBox, "FAN1RPM_Lbl", cpuFan);
    SystemFan = readingCaption(*this, *FanGBox, "SystemFan", "System Fan", systemFan);
    FAN2RPM_Lbl = readingValue(*this, *FanGBox, "FAN2RPM_Lbl", systemFan);

    VoltageGBox =
        placed(make<platform::GroupBox>("VoltageGBox"), *MonitorTab, kVoltageGroup, "Voltage ");
    const Cell v3{kWideColumns[0], kFirstRowTop, kWideWidth};
    const Cell v5{kWideColumns[1], kFirstRowTop, kWideWidth};
    const Cell v12{kWideColumns[0], kSecondRowTop, kWideWidth};
    const Cell vCore{kWideColumns[1], kSecondRowTop, kWideWidth};
    V3 = readingCaption(*this, *VoltageGBox, "V3", "3.3 V", v3);
    V3_Lbl = readingValue(*this, *VoltageGBox, "V3_Lbl", v3);
    V5 = readingCaption(*this, *VoltageGBox, "V5", "5 V", v5);
    V5_Lbl = readingValue(*this, *VoltageGBox, "V5_Lbl", v5);
    V12 = readingCaption(*this, *VoltageGBox, "V12", "12 V", v12);
    V12_Lbl = readingValue(*this, *VoltageGBox, "V12_Lbl", v12);
    VCore = readingCaption(*this, *VoltageGBox, "VCore", "VCore", vCore);
    VCore_Lbl = readingValue(*this, *VoltageGBox, "VCore_Lbl", vCore);
}

void TMainFormDesign::buildRaidTab() {
    RAIDTab = placed(make<platform::TabSheet>("RAIDTab"), *MainPageControl, kTabSheet, "RAID");
    RAIDStatus = placed(make<Label>("RAIDStatus"), *RAIDTab, kRaidStatus, "S/N #");
    // The status line and the second grid start hidden, which leaves StringGrid1 as the tab's only
    // control not hidden here.
    RAIDStatus->setVisible(false);
    StringGrid1 = placed(make<platform::StringGrid>("StringGrid1", kRaidGridCols, kRaidGridRows),
                         *RAIDTab, kRaidGrid);
    StringGrid1->defaultRowHeight = kRaidGridRowHeight;
    StringGrid2 = placed(make<platform::StringGrid>("StringGrid2", kDiskGridCols, kDiskGridRows),
                         *RAIDTab, kDiskGrid);
    StringGrid2->setVisible(false);
}

void TMainFormDesign::buildMenus() {
    // Creates an item and appends it, so the order of the calls is the order in the menu. The
    // returned pointer stays good after the lambda ends, because it points to the component made
    // by the form and not to a local.
    auto item = [this](platform::Menu& menu, const std::string& name, const std::string& caption) {
        platform::MenuItem& added = make<platform::MenuItem>(name);
        added.caption = caption;
        menu.items.push_back(&added);
        return &added;
    };
    MainMenu1 = &make<platform::MainMenu>("MainMenu1");
    SetupMenu = item(*MainMenu1, "SetupMenu", "Setup(&S)");
    MinMenu = item(*MainMenu1, "MinMenu", "Minimize(&I)");
    ExitMenu = item(*MainMenu1, "ExitMenu", "Exit(&X)");
    menu = MainMenu1;

    PopupMenu = &make<platform::PopupMenu>("PopupMenu");
    MonitorPopup = item(*PopupMenu, "MonitorPopup", "&Monitor");
    SetupPopup = item(*PopupMenu, "SetupPopup", "&Setup");
    ExitPopup = item(*PopupMenu, "ExitPopup", "&Exit");

    // The history window's items follow "Setup" in both menus.
    HistoryMenu = item(*MainMenu1, "HistoryMenu", "History(&H)");
    HistoryPopup = item(*PopupMenu, "HistoryPopup", "&History");
    // Takes an item out and puts it back right behind another: Setup, Minimize, Exit, History
    // becomes Setup, History, Minimize, Exit. Both items must already be in the menu, since the
    // results of find are used unchecked. The second search runs after the erase, so its position
    // fits the shortened list.
    auto moveAfter = [](platform::Menu& menu, platform::MenuItem* moved,
                        platform::MenuItem* after) {
        auto& items = menu.items;
        items.erase(std::find(items.begin(), items.end(), moved));
        items.insert(std::find(items.begin(), items.end(), after) + 1, moved);
    };
    moveAfter(*MainMenu1, HistoryMenu, SetupMenu);
    moveAfter(*PopupMenu, HistoryPopup, SetupPopup);
}

void TMainFormDesign::buildTimers() {
    MonitorTimer = &make<platform::Timer>("MonitorTimer", kMonitorInterval, false);
    LogTimer = &make<platform::Timer>("LogTimer", kLogInterval, true);
    BlinkTimer = &make<platform::Timer>("BlinkTimer", kBlinkInterval, false);
}

void TMainFormDesign::showRaidReasonOnTab() {
    // Automatic sizing goes off first, so that the label keeps the bounds set next instead of
    // following its text. The height is 28 + 119 - 8 = 139, which reaches from the label's top to
    // the bottom edge of StringGrid1. The method neither sets the text nor makes the label
    // visible, so both remain with the caller, and nothing here undoes the switch.
    RAIDStatus->autoSize = false;
    RAIDStatus->setBounds({kRaidStatus.left, kRaidStatus.top, kRaidStatus.width,
                           kRaidGrid.top + kRaidGrid.height - kRaidStatus.top});
    StringGrid1->setVisible(false);
    StringGrid2->setVisible(false);
}

}  // namespace qmv::monitor
