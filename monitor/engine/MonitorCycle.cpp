/*
 * Runs one monitoring pass: each sensor step samples its group, settles the fresh values into
 * readings_, writes the captions and then evaluates the items. The captions are also input, since
 * evaluated() reads them back to skip absent items, so showing has to come before evaluating. An
 * item that raises an alarm puts its text on the message line and calls fireAlarmChannels, which
 * only requests a mail; mailStep sends it once the other steps are done. AlarmRaised tells run()
 * at the end whether to return the window to normal.
 */
#include "monitor/engine/MonitorCycle.h"

#include "monitor/engine/ShownStatus.h"
#include "monitor/engine/TwoDecimals.h"
#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/startup/StartupServices.h"
#include "platform/text/Convert.h"

namespace qmv::monitor {

namespace {

namespace colors = platform::colors;

constexpr int kMsgStatusNormal = 75;

constexpr std::int32_t kTemperatureFailedRead = 255;
constexpr std::int32_t kHighestTemperature = 140;
constexpr std::uint32_t kSlowestCountedFan = 500;  // at or below: standing still

// What a failed read leaves: temperatures take the chips' own failed-read
// value and show "Err"; a fan or voltage keeps its last value on the chips,
// which have no error display for them, and on this computer reads 0 and
// shows "Err".
enum class OnFailure : std::uint8_t { ErrorValue, KeepLast, Failed };

// A reading without a source counts as fresh and replaces the kept one; only a failed read goes by
// the policy. Under KeepLast a fan last read at 1200 stays at 1200 with status Ok, so later code
// cannot tell it from a new reading.
template <class T>
void settle(Reading<T>& kept, const Reading<T>& fresh, OnFailure onFailure, T errorValue = T{}) {
    if (fresh.status != ReadStatus::Failed) {
        kept = fresh;
        return;
    }
    switch (onFailure) {
        case OnFailure::ErrorValue:
            kept = Reading<T>::of(errorValue);
            break;
        case OnFailure::KeepLast:
            kept.status = ReadStatus::Ok;
            break;
        case OnFailure::Failed:
            kept = Reading<T>::failed();
            break;
    }
}

void show(platform::Label& label, const std::string& text) {
    label.setCaption(text);
}

void show(platform::Label& label, const std::string& text, platform::Color colour) {
    label.setCaption(text);
    setFontColor(label, colour);
}

// Clears the cycle flag however the cycle ends.
class RunningGuard {
  public:
    explicit RunningGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningGuard() { flag_ = false; }
    // A copy would clear the flag at its own end while the cycle is still running.
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

  private:
    bool& flag_;
};

}  // namespace

// The references must outlive the cycle. The settings are not const because fireAlarmChannels
// stores the popup's text in them.
MonitorCycle::MonitorCycle(TMainFormDesign& form, AppSettings& settings,
                           const LanguageTables& tables, const ProcessState& state,
                           AlarmState& alarms, DataLog& log, platform::Application& app)
    : form_(form),
      settings_(settings),
      tables_(tables),
      state_(state),
      alarms_(alarms),
      log_(log),
      app_(app) {}

void MonitorCycle::run() {
    if (running_) return;
    RunningGuard guard(running_);

    // Comes before the early return, so the log's timer and period are kept up even with every
    // monitor switched off.
    log_.housekeeping();
    if (!settings_.TemperatureMonitorEnable && !settings_.FanMonitorEnable &&
        !settings_.VoltageMonitorEnable && !settings_.RaidMonitorEnable) {
        return;
    }
    // The steps only set these two flags, so they have to start each cycle cleared.
    alarms_.MailRequested = false;
    alarms_.AlarmRaised = false;

    if (settings_.TemperatureMonitorEnable) temperatureStep();
    if (settings_.FanMonitorEnable) fanStep();
    if (settings_.VoltageMonitorEnable) voltageStep();
    if (settings_.RaidMonitorEnable && hooks.raidStep) hooks.raidStep(*this);
    // Has to follow the steps that set bits, so one mail covers the whole cycle, and precede the
    // reset below, which would leave it an empty AlarmWord.
    mailStep();

    if (!alarms_.AlarmRaised) {
        // The latches are left alone, so losing its bit here does not let a still latched high or
        // low reading fire the channels again.
        alarms_.AlarmWord = 0;
        setFontColor(*form_.Message_Lbl, colors::Black);
        form_.Message_Lbl->setCaption(tables_.message(kMsgStatusNormal));
    }
}

// The default branch answers for any item that is not Local or Cpu, so callers must pass
// temperatures only. The fan and voltage lookups below fall through to fan2 and v5 in the same
// way.
Reading<std::int32_t>& MonitorCycle::temperatureReading(Item item) {
    switch (item) {
        case Item::Local:
            return readings_.local;
        case Item::Cpu:
            return readings_.cpu;
        default:
            return readings_.sys;
    }
}

Reading<std::uint32_t>& MonitorCycle::fanReading(Item item) {
    return item == Item::Fan1 ? readings_.fan1 : readings_.fan2;
}

const ChipCapabilities& MonitorCycle::chip() const {
    return chipCapabilities(state_.ChipCode);
}

bool MonitorCycle::evaluated(const ItemInfo& info) {
    return (settings_.*info.alarmEnable) && has(chip().alarmed, info.item) &&
           shownStatus(label(info).caption()) != ShownStatus::Absent;
}

Reading<float>& MonitorCycle::voltageReading(Item item) {
    switch (item) {
        case Item::V33:
            return readings_.v33;
        case Item::V12:
            return readings_.v12;
        case Item::Vcore:
            return readings_.vcore;
        default:
            return readings_.v5;
    }
}

void MonitorCycle::temperatureStep() {
    SensorReadings fresh;
    if (hooks.sample) fresh = hooks.sample(state_.ChipCode, SensorGroup::Temperatures);
    settle(readings_.local, fresh.local, OnFailure::ErrorValue, kTemperatureFailedRead);
    settle(readings_.cpu, fresh.cpu, OnFailure::ErrorValue, kTemperatureFailedRead);
    settle(readings_.sys, fresh.sys, OnFailure::ErrorValue, kTemperatureFailedRead);

    // All captions of the group are set before the first evaluation, because an alarm may write a
    // log line made from them. The fans and voltages in that line have not been refreshed by this
    // cycle yet.
    for (const auto& item : temperatureItems())
        showTemperature(item, temperatureReading(item.info.item));
    for (const auto& item : temperatureItems()) {
        if (!evaluated(item.info)) continue;
        evaluateCounted(item, temperatureReading(item.info.item).value, true);
    }
    // Runs for items that are not evaluated too, so a latch can let go while its alarm is off.
    // With Max 60 and a tolerance of 5, a high latch holds at 56 and is released at 55.
    for (const auto& item : temperatureItems()) {
        releaseTemperatureLatches(item, temperatureReading(item.info.item).value);
    }
}

void MonitorCycle::fanStep() {
    SensorReadings fresh;
    if (hooks.sample) fresh = hooks.sample(state_.ChipCode, SensorGroup::Fans);
    const OnFailure onFailure = chip().failedReadShown ? OnFailure::Failed : OnFailure::KeepLast;
    settle(readings_.fan1, fresh.fan1, onFailure);
    settle(readings_.fan2, fresh.fan2, onFailure);
    // Applied before showing, so caption and evaluation agree: 500 becomes 0, 501 stays.
    if (chip().slowFanFloor) {
        for (auto* fan : {&readings_.fan1, &readings_.fan2}) {
            if (fan->value <= kSlowestCountedFan) fan->value = 0;
        }
    }

    for (const auto& item : fanItems()) showFan(item, fanReading(item.info.item));
    for (const auto& item : fanItems()) {
        if (!evaluated(item.info)) continue;
        // A failed fan stays red and alarms as one standing still.
        if (fanReading(item.info.item).status != ReadStatus::Failed) {
            // Green goes on first, as the evaluation may paint red or blue over it.
            setFontColor(label(item.info), colors::Green);
        }
        // With false, "Err" is no alarm cause of its own here; a failed fan raises through its
        // value falling below Min.
        evaluateCounted(item, fanReading(item.info.item).value, false);
    }
    // Fan bounds are exclusive: with Min 1000 and a tolerance of 200, a low latch holds at 1200
    // and is released at 1201.
    for (const auto& item : fanItems()) {
        releaseFanLatches(item, fanReading(item.info.item).value);
    }
}

void MonitorCycle::voltageStep() {
    SensorReadings fresh;
    if (hooks.sample) fresh = hooks.sample(state_.ChipCode, SensorGroup::Voltages);
    const OnFailure onFailure = chip().failedReadShown ? OnFailure::Failed : OnFailure::KeepLast;
    settle(readings_.v33, fresh.v33, onFailure);
    settle(readings_.v12, fresh.v12, onFailure);
    settle(readings_.vcore, fresh.vcore, onFailure);
    settle(readings_.v5, fresh.v5, onFailure);

    for (const auto& item : voltageItems()) showVoltage(item, voltageReading(item.info.item));
    for (const auto& item : voltageItems()) {
        if (!evaluated(item.info)) continue;
        // A failed voltage stays red and alarms as one below its window.
        if (voltageReading(item.info.item).status != ReadStatus::Failed) {
            setFontColor(label(item.info), colors::Green);
        }
        // A limit that is not a number throws from here, so the RAID and mail steps of that cycle
        // do not run. Voltages have no latches, hence no release pass.
        evaluateVoltage(item, voltageReading(item.info.item).value);
    }
}

// A reading the chip or the computer does not have shows "--"; the chips'
// failed-read value and anything hotter than any chip measures show "Err".
void MonitorCycle::showTemperature(const CountedItem& item, const Reading<std::int32_t>& r) {
    platform::Label& l = label(item.info);
    if (r.status == ReadStatus::Ok && r.value == kTemperatureFailedRead) {
        show(l, kFailedCaption, colors::Red);
    } else if (r.status == ReadStatus::NoSource || !has(chip().shown, item.info.item)) {
        show(l, kAbsentCaption);
    } else if (r.value > kHighestTemperature) {
        // 140 is still shown as a number, 141 as "Err", which evaluateCounted then treats as an
        // error whatever the limits are.
        show(l, kFailedCaption, colors::Red);
    } else {
        show(l, std::to_string(r.value), colors::Green);
    }
}

void MonitorCycle::showFan(const CountedItem& item, const Reading<std::uint32_t>& r) {
    platform::Label& l = label(item.info);
    // The caption stays as it was, and evaluated() goes by that text.
    if (has(chip().untouched, item.info.item)) return;
    if (r.status == ReadStatus::NoSource || !has(chip().shown, item.info.item)) {
        show(l, kAbsentCaption);
    } else if (r.status == ReadStatus::Failed) {
        show(l, kFailedCaption, colors::Red);
    } else {
        show(l, std::to_string(r.value));
    }
}

void MonitorCycle::showVoltage(const VoltageItem& item, const Reading<float>& r) {
    platform::Label& l = label(item.info);
    if (r.status == ReadStatus::NoSource || !has(chip().shown, item.info.item)) {
        show(l, kAbsentCaption);
    } else if (r.status == ReadStatus::Failed) {
        show(l, kFailedCaption, colors::Red);
    } else {
        show(l, twoDecimals(r.value));
    }
}

// Must be called before fireAlarmChannels, which takes the popup text and the log's message field
// from this caption. A later alarm in the same cycle replaces the text.
void MonitorCycle::showAlarmMessage(int messageNumber) {
    setFontColor(*form_.Message_Lbl, colors::Red);
    form_.Message_Lbl->setCaption(tables_.message(messageNumber));
}

void MonitorCycle::fireAlarmChannels(const std::string& sizeText, ChannelOptions options) {
    if (settings_.PopupMessageAlarm) {
        settings_.PopupText = form_.Message_Lbl->caption();
        if (options.setPopupFontSize) {
            // Text that is not a number keeps the current size.
            alarms_.PopupFontSize = platform::strToIntDef(sizeText, alarms_.PopupFontSize);
        }
        if (hooks.showPopup) hooks.showPopup();
    }
    if (settings_.EmailAlarm) alarms_.MailRequested = true;
    if (settings_.PopupWindowAlarm && hooks.showMainWindow) hooks.showMainWindow();
    if (settings_.LogEnable) {
        // The timer is touched only when logging is on, so an alarm cannot start it against the
        // setting.
        form_.LogTimer->setEnabled(false);
        log_.writeLine();
        form_.LogTimer->setEnabled(true);
    }
    if (options.blink) form_.BlinkTimer->setEnabled(true);
}

// The request is not cleared here but by the next run(), and ticks arriving during the delivery
// are dropped by running_.
void MonitorCycle::mailStep() {
    if (alarms_.MailRequested && settings_.EmailAlarm && hooks.sendMail) {
        hooks.sendMail(alarms_.AlarmWord);
    }
}

}  // namespace qmv::monitor
