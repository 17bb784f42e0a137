/*
 * Builds the fixed layout of the history window: one constructor creates the controls, places them
 * and stores a pointer to each in the class's fields. The rectangles are left, top, width, height
 * in form coordinates, and the widest end at 752, which leaves an 8-pixel margin inside the
 * 760-pixel client width.
 */
#include "monitor/forms/HistoryFormDesign.h"

#include <string>

namespace qmv::monitor {

namespace {

using platform::Rect;

constexpr int kClientWidth = 760;
constexpr int kClientHeight = 560;

constexpr Rect kHourButton{8, 8, 75, 25};
constexpr Rect kDayButton{89, 8, 75, 25};
constexpr Rect kWeekButton{170, 8, 75, 25};
constexpr Rect kRange{256, 14, 496, 15};
constexpr Rect kChart{8, 41, 744, 484};
constexpr Rect kPointer{8, 533, 744, 17};

// Parents the control to the form first, as the bounds are meant relative to it, and returns a
// pointer of the concrete type the fields need.
template <class T>
T* placed(platform::Form& form, const std::string& name, Rect bounds, const std::string& caption) {
    auto& control = form.make<T>(name);
    control.setParent(&form);
    control.setBounds(bounds);
    control.setCaption(caption);
    return &control;
}

}  // namespace

THistoryFormDesign::THistoryFormDesign(platform::Component* owner)
    : Form(owner, "HistoryForm", "THistoryForm") {
    setCaption("History");
    position = platform::FormPosition::ScreenCenter;
    borderIcons.maximize = false;
    setClientSize(kClientWidth, kClientHeight);

    HourSpan_cmd = placed<platform::Button>(*this, "HourSpan_cmd", kHourButton, "Hour");
    DaySpan_cmd = placed<platform::Button>(*this, "DaySpan_cmd", kDayButton, "Day");
    WeekSpan_cmd = placed<platform::Button>(*this, "WeekSpan_cmd", kWeekButton, "Week");
    Range_Lbl = placed<platform::Label>(*this, "Range_Lbl", kRange, "");
    Range_Lbl->autoSize = false;
    History_Chart = placed<platform::Chart>(*this, "History_Chart", kChart, "");
    History_Chart->setColor(platform::colors::White);
    Pointer_Lbl = placed<platform::Label>(*this, "Pointer_Lbl", kPointer, "");
    Pointer_Lbl->autoSize = false;
}

}  // namespace qmv::monitor
