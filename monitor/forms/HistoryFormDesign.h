// The history window's design: three span buttons, the range shown, the
// chart of the readings and the line that tells what the pointer is over.
// Behaviour lives in THistoryForm.
#pragma once

#include "platform/ui/Chart.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

namespace qmv::monitor {

class THistoryFormDesign : public platform::Form {
  public:
    explicit THistoryFormDesign(platform::Component* owner);

    platform::Button* HourSpan_cmd = nullptr;
    platform::Button* DaySpan_cmd = nullptr;
    platform::Button* WeekSpan_cmd = nullptr;
    platform::Label* Range_Lbl = nullptr;
    platform::Chart* History_Chart = nullptr;
    platform::Label* Pointer_Lbl = nullptr;
};

}  // namespace qmv::monitor
