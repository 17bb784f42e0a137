// The monitor cycle run by MonitorTimer: samples the sensors, shows the
// readings, evaluates every monitored item and fires the alarm channels
// (popup, mail request, main window, log line, tray blinking).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "monitor/engine/AlarmState.h"
#include "monitor/engine/DataLog.h"
#include "monitor/engine/MonitorItems.h"
#include "monitor/engine/SensorReadings.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "monitor/startup/ProcessState.h"
#include "platform/app/Application.h"

namespace qmv::monitor {

class MonitorCycle;

// How one event fires the channels. The RAID backends differ from the
// sensor items: one keeps the popup's font size, one does not blink.
struct ChannelOptions {
    bool setPopupFontSize = true;
    bool blink = true;
};

// What the cycle reaches outside the main window. Empty hooks do nothing.
struct CycleHooks {
    SensorSampler sample;
    // The popup channel: fade the popup alarm window in and show it.
    std::function<void()> showPopup;
    // The "Popup Window Alarm" channel: bring the main window to view.
    std::function<void()> showMainWindow;
    // Hides the popup and ends the tray's blinking (a RAID disk back to normal).
    std::function<void()> hidePopup;
    // The RAID step, run when "RAID Monitor Enable" is on; it may set its
    // bits, set AlarmRaised and fire the channels.
    std::function<void(MonitorCycle&)> raidStep;
    // Sends one alarm mail reporting the raised bits; the result is not looked at.
    std::function<void(std::uint32_t alarmWord)> sendMail;
};

class MonitorCycle {
  public:
    MonitorCycle(TMainFormDesign& form, AppSettings& settings, const LanguageTables& tables,
                 const ProcessState& state, AlarmState& alarms, DataLog& log,
                 platform::Application& app);

    CycleHooks hooks;

    // One cycle. A tick that arrives while a cycle is still running (nested
    // inside the mail delivery) is dropped. Throws StartupAbort{1} after
    // message 9 when a voltage limit is not a number.
    void run();
    bool running() const { return running_; }

    // The alarm channels for one event, given the font-size text of its message.
    void fireAlarmChannels(const std::string& sizeText, ChannelOptions options = {});
    // For the RAID step: its disks are normal again.
    void hidePopup() {
        if (hooks.hidePopup) hooks.hidePopup();
    }
    // Puts an alarm text on the message line in red.
    void showAlarmMessage(int messageNumber);

    AlarmState& alarms() { return alarms_; }

  private:
    void temperatureStep();
    void fanStep();
    void voltageStep();
    void mailStep();

    // Display rules.
    void showTemperature(const CountedItem& item, const Reading<std::int32_t>& r);
    void showFan(const CountedItem& item, const Reading<std::uint32_t>& r);
    void showVoltage(const VoltageItem& item, const Reading<float>& r);

    // Whether the item is evaluated this cycle: its alarm on, the chip's
    // alarm for it, and a reading (or "Err") shown.
    bool evaluated(const ItemInfo& info);
    const ChipCapabilities& chip() const;

    // Evaluation and latch release (ItemEvaluation.cpp).
    void evaluateCounted(const CountedItem& item, std::int64_t v, bool canError);
    void releaseTemperatureLatches(const CountedItem& item, std::int64_t v);
    void releaseFanLatches(const CountedItem& item, std::int64_t v);
    void evaluateVoltage(const VoltageItem& item, float v);
    float voltageLimit(const std::string& text);

    platform::Label& label(const ItemInfo& info) { return *(form_.*info.label); }
    Reading<std::int32_t>& temperatureReading(Item item);
    Reading<std::uint32_t>& fanReading(Item item);
    Reading<float>& voltageReading(Item item);

    TMainFormDesign& form_;
    AppSettings& settings_;
    const LanguageTables& tables_;
    const ProcessState& state_;
    AlarmState& alarms_;
    DataLog& log_;
    platform::Application& app_;
    // The latest readings; a failed read leaves its value here (see sampling).
    SensorReadings readings_;
    // The voltage limits as last read, by their setting: read every cycle,
    // they change only with the settings.
    struct ReadLimit {
        const std::string* setting;
        std::string text;
        std::string decimal;
        float value;
    };
    std::vector<ReadLimit> readLimits_;
    bool running_ = false;
};

}  // namespace qmv::monitor
