// The popup alarm window: a small always-on-top window above the right end
// of the taskbar with a blinking alarm sign, the heading and the latest
// alarm text. Alarm events fade it in; its "X" fades it out.
#pragma once

#include "monitor/engine/AlarmState.h"
#include "monitor/forms/MessageFormDesign.h"
#include "monitor/notify/Fade.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"

namespace qmv::monitor {

class TMessageForm : public TMessageFormDesign {
  public:
    // Places the window once, for the screen and taskbar of the moment.
    TMessageForm(platform::Component* owner, const AppSettings& settings, const AlarmState& alarms,
                 const LanguageTables& tables);

    void FormCreate();
    // Every 700 ms, shown or not: takes the latest text and size, blinks the sign.
    void MessageTimerTimer();
    void ExitButtonClick();

    // An alarm event with the popup channel on: fade in and show.
    void ShowAlarm();
    // Hidden by the RAID step when its disks are back to normal.
    void HideAlarm() { fade_.out(); }

  private:
    const AppSettings& settings_;
    const AlarmState& alarms_;
    const LanguageTables& tables_;
    Fade fade_{*this};
};

}  // namespace qmv::monitor
