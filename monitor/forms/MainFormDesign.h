// The main window's design: the component tree of TMainForm with its
// designed captions, places and states. Behaviour lives in TMainForm; the
// members carry the component names so its handlers read like the design.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Timer.h"

namespace qmv::monitor {

class TMainFormDesign : public platform::Form {
  public:
    explicit TMainFormDesign(platform::Component* owner);

    platform::PageControl* MainPageControl = nullptr;

    platform::TabSheet* MonitorTab = nullptr;
    platform::GroupBox* TempGBox = nullptr;
    platform::Label* CPUTemp = nullptr;
    platform::Label* CPUTemperture_Lbl = nullptr;
    platform::Label* SYSTemp = nullptr;
    platform::Label* SYSTemperture_Lbl = nullptr;
    platform::Label* LocalTemp = nullptr;
    platform::Label* LocalTemperture_Lbl = nullptr;
    platform::GroupBox* FanGBox = nullptr;
    platform::Label* CPUFan = nullptr;
    platform::Label* FAN1RPM_Lbl = nullptr;
    platform::Label* SystemFan = nullptr;
    platform::Label* FAN2RPM_Lbl = nullptr;
    platform::GroupBox* VoltageGBox = nullptr;
    platform::Label* V3 = nullptr;
    platform::Label* V3_Lbl = nullptr;
    platform::Label* V5 = nullptr;
    platform::Label* V5_Lbl = nullptr;
    platform::Label* V12 = nullptr;
    platform::Label* V12_Lbl = nullptr;
    platform::Label* VCore = nullptr;
    platform::Label* VCore_Lbl = nullptr;

    platform::TabSheet* RAIDTab = nullptr;
    platform::Label* RAIDStatus = nullptr;
    platform::StringGrid* StringGrid1 = nullptr;
    platform::StringGrid* StringGrid2 = nullptr;
    // A reason of several lines on the RAID tab: RAIDStatus takes the room
    // of the grids (hidden) at its designed width and wraps the text.
    void showRaidReasonOnTab();

    platform::CheckBox* StayOnTop = nullptr;
    platform::Label* Message_Lbl = nullptr;
    platform::Image* LogoImage = nullptr;

    platform::MainMenu* MainMenu1 = nullptr;
    platform::MenuItem* SetupMenu = nullptr;
    platform::MenuItem* MinMenu = nullptr;
    platform::MenuItem* ExitMenu = nullptr;
    platform::PopupMenu* PopupMenu = nullptr;
    platform::MenuItem* MonitorPopup = nullptr;
    platform::MenuItem* SetupPopup = nullptr;
    platform::MenuItem* ExitPopup = nullptr;
    platform::MenuItem* HistoryMenu = nullptr;
    platform::MenuItem* HistoryPopup = nullptr;

    platform::Timer* MonitorTimer = nullptr;
    platform::Timer* LogTimer = nullptr;
    platform::Timer* BlinkTimer = nullptr;

  private:
    void buildMonitorTab();
    void buildRaidTab();
    void buildMenus();
    void buildTimers();
};

}  // namespace qmv::monitor
