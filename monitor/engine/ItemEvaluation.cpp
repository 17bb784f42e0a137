// Per-item alarm evaluation of the monitor cycle: three consecutive samples
// outside the window raise an item; temperatures and fans then stay latched
// until the reading is back inside the window by the tolerance.
#include <algorithm>

#include "monitor/engine/MonitorCycle.h"
#include "monitor/engine/ShownStatus.h"
#include "monitor/engine/VoltageLimit.h"
#include "monitor/startup/StartupServices.h"

namespace qmv::monitor {

namespace {

namespace colors = platform::colors;

constexpr int kRaiseAfter = 2;  // raised on the sample after this many counted ones
constexpr int kMsgVoltageLimitNotANumber = 9;

std::uint32_t limit(const AppSettings& s, std::int32_t AppSettings::*field) {
    return static_cast<std::uint32_t>(s.*field);
}

}  // namespace

void MonitorCycle::evaluateCounted(const CountedItem& item, std::int64_t v, bool canError) {
    const ItemInfo& info = item.info;
    const int n = itemIndex(info.item);
    int& count = alarms_.DebounceCount[n];
    bool& highLatch = alarms_.HighLatch[n];
    bool& lowLatch = alarms_.LowLatch[n];
    // Limits compare as the signed numbers they are: a negative Min lies
    // below every reading, a negative Max below every reading as well.
    const std::int64_t reading = v;
    const std::int64_t max = settings_.*item.max;
    const std::int64_t min = settings_.*item.min;
    const bool error = canError && shownStatus(label(info).caption()) == ShownStatus::Failed;
    const bool high = reading >= max;
    const bool low = reading < min;

    count = (high || low || error) ? count + 1 : 0;

    if ((high || error) && count > kRaiseAfter) {
        count = 0;
        alarms_.clearBit(info.lowBit);
        lowLatch = false;
        setFontColor(label(info), colors::Red);
        const int message = error ? info.errorMessage : info.highMessage;
        showAlarmMessage(message);
        if ((!alarms_.bit(info.highBit) && !highLatch) || error) {
            highLatch = true;
            alarms_.setBit(info.highBit);
            fireAlarmChannels(tables_.messageSize(message));
        }
        alarms_.AlarmRaised = true;
    } else if (!highLatch) {
        alarms_.clearBit(info.highBit);
    }

    if (low && !error && count > kRaiseAfter) {
        count = 0;
        alarms_.clearBit(info.highBit);
        highLatch = false;
        setFontColor(label(info), colors::Blue);
        showAlarmMessage(info.lowMessage);
        if (!alarms_.bit(info.lowBit) && !lowLatch) {
            lowLatch = true;
            alarms_.setBit(info.lowBit);
            fireAlarmChannels(tables_.messageSize(info.lowMessage));
        }
        alarms_.AlarmRaised = true;
    } else if (!lowLatch) {
        alarms_.clearBit(info.lowBit);
    }
}

// The bounds are unsigned arithmetic: a tolerance above Max wraps the bound.
// The reading compares as the number it is, so a temperature below zero
// stays below every bound.
void MonitorCycle::releaseTemperatureLatches(const CountedItem& item, std::int64_t v) {
    const int n = itemIndex(item.info.item);
    const std::uint32_t tolerance = limit(settings_, item.tolerance);
    const std::int64_t highBound = limit(settings_, item.max) - tolerance;
    const std::int64_t lowBound = limit(settings_, item.min) + tolerance;
    if (v <= highBound) alarms_.HighLatch[n] = false;
    if (v >= lowBound) alarms_.LowLatch[n] = false;
}

void MonitorCycle::releaseFanLatches(const CountedItem& item, std::int64_t v) {
    const int n = itemIndex(item.info.item);
    const std::uint32_t tolerance = limit(settings_, item.tolerance);
    const std::int64_t highBound = limit(settings_, item.max) - tolerance;
    const std::int64_t lowBound = limit(settings_, item.min) + tolerance;
    if (v < highBound) alarms_.HighLatch[n] = false;
    if (v > lowBound) alarms_.LowLatch[n] = false;
}

void MonitorCycle::evaluateVoltage(const VoltageItem& item, float v) {
    const ItemInfo& info = item.info;
    int& count = alarms_.DebounceCount[itemIndex(info.item)];
    const float max = voltageLimit(settings_.*item.max);
    const float min = voltageLimit(settings_.*item.min);
    // The 5 V window also counts a reading equal to its minimum.
    const bool belowWindow = info.item == Item::V5 ? v <= min : v < min;

    count = (v >= max || belowWindow) ? count + 1 : 0;

    if (v >= max && count > kRaiseAfter) {
        count = 0;
        alarms_.clearBit(info.lowBit);
        setFontColor(label(info), colors::Red);
        showAlarmMessage(info.highMessage);
        if (!alarms_.bit(info.highBit)) {
            alarms_.setBit(info.highBit);
            fireAlarmChannels(tables_.messageSize(info.highMessage));
        }
        alarms_.AlarmRaised = true;
    } else {
        alarms_.clearBit(info.highBit);
    }

    if (v < min && count > kRaiseAfter) {
        count = 0;
        alarms_.clearBit(info.highBit);
        setFontColor(label(info), colors::Blue);
        showAlarmMessage(info.lowMessage);
        if (!alarms_.bit(info.lowBit)) {
            alarms_.setBit(info.lowBit);
            fireAlarmChannels(tables_.messageSize(info.lowMessage));
        }
        alarms_.AlarmRaised = true;
    } else {
        alarms_.clearBit(info.lowBit);
    }
}

// A limit that is not a number ends the program after saying so.
float MonitorCycle::voltageLimit(const std::string& text) {
    auto known = std::find_if(readLimits_.begin(), readLimits_.end(),
                              [&text](const ReadLimit& l) { return l.setting == &text; });
    if (known != readLimits_.end() && known->text == text &&
        known->decimal == settings_.LocaleDecimal) {
        return known->value;
    }
    if (const auto value = parseVoltageLimit(text, settings_.LocaleDecimal)) {
        ReadLimit read{&text, text, settings_.LocaleDecimal, static_cast<float>(*value)};
        if (known != readLimits_.end()) {
            *known = std::move(read);
        } else {
            readLimits_.push_back(std::move(read));
        }
        return static_cast<float>(*value);
    }
    app_.messageBox(tables_.message(kMsgVoltageLimitNotANumber), tables_.title(kTitleWarning),
                    platform::mb::Ok | platform::mb::IconWarning);
    throw StartupAbort{1};
}

}  // namespace qmv::monitor
