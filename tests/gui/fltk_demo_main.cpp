// A look at the FLTK backend (not part of the test run): shows a form laid
// out like the main window design, the popup alarm window
// and the tray icon for two seconds of real time, then exits. Built
// only with -DQMV_FLTK_DEMO, so that a test program globbing this folder
// does not get a second main(). To look at it:
//   xvfb-run -a -s "-screen 0 1024x768x24" sh -c
//     './fltk_demo & sleep 1.2; import -window root /tmp/fltk-shot.png; wait'
#ifdef QMV_FLTK_DEMO

#include <cstdio>
#include <exception>
#include <string>

#include "platform/app/Application.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "platform/ui/fltk/FltkBackend.h"

using namespace qmv::platform;

namespace {

// Font::size holds points, so the 32 pixel height is converted first.
Font valueFont() {
    Font f;
    f.size = Font::pointsFromPixels(32);
    f.bold = true;
    f.color = colors::Green;
    return f;
}

// The form makes the control and parent places it. Bounds count from the parent's corner, which is
// why the Temperature and Fan groups can both put their first caption at 16, 20.
Label& label(Form& form, Control& parent, const std::string& name, const std::string& caption,
             Rect bounds) {
    Label& l = form.make<Label>(name);
    l.setParent(&parent);
    l.setBounds(bounds);
    l.setCaption(caption);
    return l;
}

// Starts out showing "0". The name matters here: the timer in main() finds these labels by it.
Label& value(Form& form, Control& parent, const std::string& name, int left, int top) {
    Label& l = label(form, parent, name, "0", Rect{left, top, 0, 0});
    l.setFont(valueFont());
    return l;
}

GroupBox& group(Form& form, Control& parent, const std::string& name, const std::string& caption,
                Rect bounds) {
    GroupBox& g = form.make<GroupBox>(name);
    g.setParent(&parent);
    g.setBounds(bounds);
    g.setCaption(caption);
    return g;
}

void buildMainForm(Form& form) {
    form.setCaption("QMV ORVESTA V2.1.0.7");
    form.setClientSize(305, 385);
    form.moveTo(60, 40);
    MainMenu& menu = form.make<MainMenu>("MainMenu1");
    // The control name takes the caption's first letter, giving MenuS, MenuM and MenuE, so
    // captions must differ in that letter to keep the names apart.
    for (const char* caption : {"Setup(&S)", "Minimize(&I)", "Exit(&X)"}) {
        MenuItem& item = form.make<MenuItem>(std::string("Menu") + caption[0]);
        item.caption = caption;
        menu.items.push_back(&item);
    }
    form.menu = &menu;

    PageControl& pages = form.make<PageControl>("MainPageControl");
    pages.setParent(&form);
    pages.setBounds(Rect{4, 4, 297, 348});
    TabSheet& monitor = form.make<TabSheet>("MonitorTab");
    monitor.setParent(&pages);
    monitor.setCaption("Monitor");
    TabSheet& raid = form.make<TabSheet>("RAIDTab");
    raid.setParent(&pages);
    raid.setCaption("RAID");
    pages.setActivePage(&monitor);

    // The groups stack with 2 pixels between them: 4 + 88 ends at 92 and the next starts at 94,
    // and 94 + 88 ends at 182 before 184.
    GroupBox& temp = group(form, monitor, "TempGBox", "Temperature", Rect{6, 4, 277, 88});
    label(form, temp, "CPUTemp", "CPU", Rect{16, 20, 0, 0});
    value(form, temp, "CPUTemperture_Lbl", 16, 38);
    label(form, temp, "SYSTemp", "System", Rect{146, 20, 0, 0});
    value(form, temp, "SYSTemperture_Lbl", 146, 38);

    GroupBox& fan = group(form, monitor, "FanGBox", "Fan Speed (rpm)", Rect{6, 94, 277, 88});
    label(form, fan, "CPUFan", "CPU Fan", Rect{16, 20, 0, 0});
    value(form, fan, "FAN1RPM_Lbl", 16, 38);
    label(form, fan, "SystemFan", "System Fan", Rect{146, 20, 0, 0});
    value(form, fan, "FAN2RPM_Lbl", 146, 38);

    GroupBox& volt = group(form, monitor, "VoltageGBox", "Voltage ", Rect{6, 184, 277, 130});
    const char* names[] = {"3.3 V", "5 V", "12 V", "VCore"};
    // Two columns by two rows: i % 2 picks the column and i / 2 the row. For i = 3 the caption
    // VCore lands at 146, 74 and its value VVal3 at 190, 70, beside the caption and not below it
    // as in the groups above.
    for (int i = 0; i < 4; ++i) {
        const int left = 16 + 130 * (i % 2);
        const int top = 18 + 56 * (i / 2);
        label(form, volt, std::string("VCap") + std::to_string(i), names[i], Rect{left, top, 0, 0});
        value(form, volt, std::string("VVal") + std::to_string(i), left + 44, top - 4);
    }

    StringGrid& grid = form.make<StringGrid>("StringGrid1", 3, 3);
    grid.setParent(&raid);
    grid.setBounds(Rect{8, 8, 260, 80});
    grid.setColWidth(0, 50);
    grid.setColWidth(1, 100);
    grid.setColWidth(2, 100);
    grid.setCell(1, 0, "Disk #0");
    grid.setCell(2, 0, "Disk #1");
    grid.setCell(0, 1, "Status");
    grid.setCell(0, 2, "Size");
    grid.clearSelection();

    CheckBox& stay = form.make<CheckBox>("StayOnTop");
    // The parent is the form and not a tab sheet, so the box stays in view whichever page is
    // active.
    stay.setParent(&form);
    stay.setBounds(Rect{8, 360, 120, 17});
    stay.setCaption("Stay On Top");
    stay.setChecked(true);
}

void buildPopup(Form& popup, const ScreenInfo& screen) {
    popup.borderStyle = BorderStyle::None;
    popup.setColor(colors::Yellow);
    popup.setClientSize(293, 81);
    // Leaves 30 pixels to the right edge of the screen and 30 to the taskbar. On a screen 1024
    // wide, left is 1024 - 293 - 30 = 701. The numbers 293 and 81 repeat the client size and must
    // change with it.
    popup.moveTo(screen.width - 293 - 30, screen.taskbar.top - 81 - 30);
    Shape& frame = popup.make<Shape>("Shape1");
    frame.setParent(&popup);
    frame.setBounds(Rect{0, 0, 297, 81});
    frame.brushColor = colors::Red;
    Shape& inner = popup.make<Shape>("Shape2");
    inner.setParent(&popup);
    inner.setBounds(Rect{4, 5, 286, 72});
    inner.brushColor = colors::Yellow;
    inner.penColor = colors::Yellow;
    Image& picture = popup.make<Image>("Image1");
    picture.setParent(&popup);
    picture.setBounds(Rect{8, 8, 49, 49});
    picture.center = true;
    Picture p;
    p.width = p.height = 32;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16;
            const int dy = y - 16;
            // Draws a red disc around 16, 16 on a transparent ground, row by row, with alpha in
            // the lowest byte. The radius itself is outside: at x = 16, y = 1 gives 225, which is
            // not below 225, while y = 2 gives 196 and is red.
            p.rgba.push_back(dx * dx + dy * dy < 15 * 15 ? 0xE02020FFu : 0x00000000u);
        }
    }
    picture.setPicture(p);
    Font red;
    red.bold = true;
    red.color = colors::Red;
    red.size = Font::pointsFromPixels(19);
    Label& title = popup.make<Label>("Label1");
    title.setParent(&popup);
    title.setBounds(Rect{120, 24, 0, 0});
    title.setColor(colors::Yellow);
    title.setFont(red);
    title.setCaption("ALARM:");
    Label& text = popup.make<Label>("ShowMessage_lbl");
    text.setParent(&popup);
    text.setBounds(Rect{8, 56, 0, 0});
    text.transparent = true;
    // The title has taken this font by now, so the size may change for the message label. 12 is
    // already in points and needs no conversion.
    red.size = 12;
    text.setFont(red);
    text.setCaption("CPU temperature too high!");
    Button& exit = popup.make<Button>("ExitButton");
    exit.setParent(&popup);
    exit.setBounds(Rect{264, 8, 25, 25});
    exit.setCaption("X");
    popup.setTopMost(true);
}

}  // namespace

int main() {
    try {
        // The order of the locals matters: they are destroyed in reverse, so the timer goes before
        // the forms it writes to, and the forms before the application and the backend.
        FltkBackend backend;
        RealClock clock;
        Application app(clock, backend.events());
        app.setBackend(&backend);
        app.title = "QMV ORVESTA";

        Form main(nullptr, "MainForm", "TMainForm");
        buildMainForm(main);
        Form popup(nullptr, "MessageForm", "TMessageForm");
        buildPopup(popup, backend.screen());

        int degrees = 38;
        Timer tick(&main, "MonitorTimer", 500);
        // The first tick shows 39 and 30, since degrees is raised before it is used. The pointer
        // from find is used directly, so these names must match the ones given in buildMainForm.
        tick.setOnTimer([&](Timer&) {
            ++degrees;
            main.find<Label>("CPUTemperture_Lbl")->setCaption(std::to_string(degrees));
            main.find<Label>("SYSTemperture_Lbl")->setCaption(std::to_string(degrees - 9));
            main.find<Label>("FAN1RPM_Lbl")->setCaption("2410");
            main.find<Label>("FAN2RPM_Lbl")->setCaption("1830");
            main.find<Label>("VVal0")->setCaption("3.31");
            main.find<Label>("VVal1")->setCaption("5.02");
            main.find<Label>("VVal2")->setCaption("12.1");
            main.find<Label>("VVal3")->setCaption("1.20");
        });

        main.show();
        popup.show();
        backend.trayChanged(TrayIconState{true, true, "QMV ORVESTA"});
        app.runFor(2000);
        // Takes the icon back by clearing the first flag, before the forms are hidden.
        backend.trayChanged(TrayIconState{false, true, ""});
        popup.hide();
        main.hide();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fltk demo: %s\n", error.what());
        return 1;
    }
    return 0;
}

#endif  // QMV_FLTK_DEMO
