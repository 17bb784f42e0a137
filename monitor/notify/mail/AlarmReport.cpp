#include "monitor/notify/mail/AlarmReport.h"

#include <array>

#include "monitor/engine/AlarmState.h"

namespace qmv::monitor {

namespace {

namespace bit = alarm_bit;

constexpr int kMsgReportHeading = 98;
constexpr int kMsgFanUnit = 140;
constexpr int kMsgOutOfRange = 141;
constexpr int kMsgRaidDisk0 = 137;
constexpr int kMsgRaidDisk1 = 138;
constexpr int kMsgRaidNormal = 139;

constexpr const char kError[] = "Err";
constexpr const char kRed[] = "red";
constexpr const char kBlue[] = "blue";

using LabelOf = platform::Label* TMainFormDesign::*;

// One event item per bit; a temperature whose label shows "Err" reports its
// sensor error instead of its high message.
struct EventItem {
    int bit;
    const char* colour;
    int message;
    LabelOf errorLabel = nullptr;
    int errorMessage = 0;
    bool comma = false;
};

constexpr std::array<EventItem, 18> kEventItems{{
    {bit::CpuHigh, kRed, 55, &TMainFormDesign::CPUTemperture_Lbl, 54, true},
    {bit::CpuLow, kBlue, 56, nullptr, 0, true},
    {bit::SysHigh, kRed, 58, &TMainFormDesign::SYSTemperture_Lbl, 57, true},
    {bit::SysLow, kBlue, 59, nullptr, 0, true},
    {bit::Fan1High, kRed, 62, nullptr, 0, true},
    {bit::Fan1Low, kBlue, 63, nullptr, 0, true},
    {bit::Fan2High, kRed, 64},
    {bit::Fan2Low, kBlue, 65},
    {bit::V33High, kRed, 66},
    {bit::V33Low, kBlue, 67},
    {bit::V12High, kRed, 68},
    {bit::V12Low, kBlue, 69},
    {bit::VcoreHigh, kRed, 70},
    {bit::VcoreLow, kBlue, 71},
    {bit::V5High, kRed, 72},
    {bit::V5Low, kBlue, 73},
    {bit::RaidDisk0, kRed, 99},
    {bit::RaidDisk1, kRed, 100},
}};

enum class Unit { Celsius, Rpm, Volt };

struct ReadingLine {
    int labelMessage;
    LabelOf value;
    Unit unit;
    int highBit;
    int lowBit;
};

constexpr std::array<ReadingLine, 8> kReadingLines{{
    {129, &TMainFormDesign::CPUTemperture_Lbl, Unit::Celsius, bit::CpuHigh, bit::CpuLow},
    {130, &TMainFormDesign::SYSTemperture_Lbl, Unit::Celsius, bit::SysHigh, bit::SysLow},
    {131, &TMainFormDesign::FAN1RPM_Lbl, Unit::Rpm, bit::Fan1High, bit::Fan1Low},
    {132, &TMainFormDesign::FAN2RPM_Lbl, Unit::Rpm, bit::Fan2High, bit::Fan2Low},
    {133, &TMainFormDesign::V3_Lbl, Unit::Volt, bit::V33High, bit::V33Low},
    {134, &TMainFormDesign::V12_Lbl, Unit::Volt, bit::V12High, bit::V12Low},
    {135, &TMainFormDesign::V5_Lbl, Unit::Volt, bit::V5High, bit::V5Low},
    {136, &TMainFormDesign::VCore_Lbl, Unit::Volt, bit::VcoreHigh, bit::VcoreLow},
}};

bool isSet(std::uint32_t word, int n) {
    return (word >> n) & 1u;
}

class Report {
  public:
    Report(const TMainFormDesign& form, std::uint32_t word, const ReportContext& context)
        : form_(form), word_(word), context_(context) {}

    std::string build() {
        text_ = "[<B>" + context_.computerName + "</B>] " + msg(kMsgReportHeading) + ":";
        for (const auto& item : kEventItems) {
            if (isSet(word_, item.bit)) eventItem(item);
        }
        text_ += " <BR><BR> ";
        for (const auto& line : kReadingLines) readingLine(line);
        if (context_.raidLines) raidLines();
        return text_;
    }

  private:
    const std::string& msg(int n) const { return context_.tables.message(n); }
    const std::string& caption(LabelOf label) const { return (form_.*label)->caption(); }

    void eventItem(const EventItem& item) {
        const bool error = item.errorLabel && caption(item.errorLabel) == kError;
        text_ += std::string("<font color=") + item.colour + "> " +
                 msg(error ? item.errorMessage : item.message) + (item.comma ? "," : "") +
                 "</font>";
    }

    void readingLine(const ReadingLine& line) {
        const std::string& label = msg(line.labelMessage);
        const std::string& reading = caption(line.value);
        const bool high = isSet(word_, line.highBit);
        const bool low = isSet(word_, line.lowBit);
        if (high) outOfRange(label, reading, line.unit, kRed);
        if (low) outOfRange(label, reading, line.unit, kBlue);
        if (!high && !low) inRange(label, reading, line.unit);
    }

    std::string unitText(Unit unit) const {
        switch (unit) {
            case Unit::Celsius:
                return " 'C ";
            case Unit::Rpm:
                return " " + msg(kMsgFanUnit) + " ";
            case Unit::Volt:
                break;
        }
        return " V ";
    }

    void outOfRange(const std::string& label, const std::string& reading, Unit unit,
                    const char* colour) {
        text_ += "  " + label + " <font color=" + colour + ">" + reading + unitText(unit) +
                 msg(kMsgOutOfRange) + "</font><BR>";
    }

    void inRange(const std::string& label, const std::string& reading, Unit unit) {
        // A fan's unit closes its line without the blank the others keep.
        const std::string unitEnd = unit == Unit::Rpm ? " " + msg(kMsgFanUnit) : unitText(unit);
        text_ += "  " + label + " " + reading + unitEnd + "<BR>";
    }

    void raidLines() {
        const platform::StringGrid& grid = *form_.StringGrid1;
        const bool disk0 = isSet(word_, bit::RaidDisk0);
        const bool disk1 = isSet(word_, bit::RaidDisk1);
        if (disk0) {
            text_ += "  " + msg(kMsgRaidDisk0) + " <font color=red>" + grid.cell(1, 1) + " " +
                     msg(kMsgOutOfRange) + "</font><BR>";
        }
        if (disk1) {
            text_ += "  " + msg(kMsgRaidDisk1) + " <font color=red>" + grid.cell(2, 1) + " " +
                     msg(kMsgOutOfRange) + "</font><BR>";
        }
        if (!disk0 && !disk1) text_ += "  " + msg(kMsgRaidNormal) + " " + grid.cell(1, 1) + "<BR>";
    }

    const TMainFormDesign& form_;
    std::uint32_t word_;
    const ReportContext& context_;
    std::string text_;
};

}  // namespace

std::string buildAlarmReport(const TMainFormDesign& form, std::uint32_t alarmWord,
                             const ReportContext& context) {
    return Report(form, alarmWord, context).build();
}

}  // namespace qmv::monitor
