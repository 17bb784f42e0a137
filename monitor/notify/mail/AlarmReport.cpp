/*
 * Builds the body of an alarm mail as one HTML string from the alarm word, the captions of the
 * main window's labels and the RAID grid. The bits of the word decide which events are listed and
 * how each reading is coloured, while the values are copied as the window shows them, without a
 * new measurement. Tables at the top fix order and message numbers; the Report class walks them
 * and appends to a single text, so the order of its calls is the order of the mail.
 */
#include "monitor/notify/mail/AlarmReport.h"

#include <algorithm>
#include <array>
#include <vector>

#include "monitor/engine/AlarmState.h"
#include "monitor/engine/MonitorItems.h"
#include "monitor/engine/ShownStatus.h"

namespace qmv::monitor {

namespace {

namespace bit = alarm_bit;

// Message numbers are looked up in the language tables, so the wording and the fan unit follow the
// chosen language.
constexpr int kMsgReportHeading = 98;
constexpr int kMsgFanUnit = 140;
constexpr int kMsgOutOfRange = 141;
constexpr int kMsgRaidDisk0 = 137;
constexpr int kMsgRaidDisk1 = 138;
constexpr int kMsgRaidNormal = 139;

constexpr const char kRed[] = "red";
constexpr const char kBlue[] = "blue";

using LabelOf = platform::Label* TMainFormDesign::*;

// The event list names the readings' alarms in item order, the local
// temperature left out; a comma follows the CPU, system and CPU fan items.
constexpr Item kCommaItems[] = {Item::Cpu, Item::Sys, Item::Fan1};

struct RaidEvent {
    int bit;
    int message;
};
// Pairs each RAID bit of the alarm word with the message that names the event.
constexpr RaidEvent kRaidEvents[] = {{bit::RaidDisk0, 99}, {bit::RaidDisk1, 100}};

enum class Unit { Celsius, Rpm, Volt };

// The reading lines, in the report's own order (5 V before Vcore).
struct ReadingLine {
    int labelMessage;
    Item item;
    Unit unit;
};

// The label message names the line, the item leads to the window's label and the alarm bits, and
// the unit picks the suffix. Reordering the entries reorders the mail and nothing else.
constexpr std::array<ReadingLine, 8> kReadingLines{{
    {129, Item::Cpu, Unit::Celsius},
    {130, Item::Sys, Unit::Celsius},
    {131, Item::Fan1, Unit::Rpm},
    {132, Item::Fan2, Unit::Rpm},
    {133, Item::V33, Unit::Volt},
    {134, Item::V12, Unit::Volt},
    {135, Item::V5, Unit::Volt},
    {136, Item::Vcore, Unit::Volt},
}};

// Every reading's item information, in item order.
std::vector<const ItemInfo*> allItems() {
    // The position in this list has to equal itemIndex of the item, since infoOf indexes with it
    // unchecked: temperatures first, then fans, then voltages.
    std::vector<const ItemInfo*> items;
    for (const auto& i : temperatureItems()) items.push_back(&i.info);
    for (const auto& i : fanItems()) items.push_back(&i.info);
    for (const auto& i : voltageItems()) items.push_back(&i.info);
    return items;
}

const ItemInfo& infoOf(Item item) {
    // Built on the first call and kept. The entries point into the item tables, so those tables
    // have to outlive every report.
    static const std::vector<const ItemInfo*> items = allItems();
    return *items[static_cast<std::size_t>(itemIndex(item))];
}

bool hasComma(Item item) {
    return std::find(std::begin(kCommaItems), std::end(kCommaItems), item) != std::end(kCommaItems);
}

// Bit 0 is the lowest: for the word 6 (binary 110), bits 1 and 2 are set and bit 0 is not.
bool isSet(std::uint32_t word, int n) {
    return (word >> n) & 1u;
}

// Serves one build: the context is held by reference and the text grows in a member, so an
// instance should not outlive the call that made it.
class Report {
  public:
    Report(const TMainFormDesign& form, std::uint32_t word, const ReportContext& context)
        : form_(form), word_(word), context_(context) {}

    std::string build() {
        text_ = "[<B>" + context_.computerName + "</B>] " + msg(kMsgReportHeading) + ":";
        // Counts through the item numbers, so events come out in item order, which differs from
        // the order of the reading lines below.
        for (int n = 0; n < kItemCount; ++n) {
            const ItemInfo& info = infoOf(static_cast<Item>(n));
            if (info.item != Item::Local) readingEvents(info);
        }
        // RAID events depend on the alarm word alone. They are listed even when the context leaves
        // the detailed RAID lines out.
        for (const auto& raid : kRaidEvents) {
            if (isSet(word_, raid.bit)) event(kRed, raid.message, false);
        }
        text_ += " <BR><BR> ";
        for (const auto& line : kReadingLines) readingLine(line);
        if (context_.raidLines) raidLines();
        return text_;
    }

  private:
    const std::string& msg(int n) const { return context_.tables.message(n); }
    const std::string& caption(LabelOf label) const { return (form_.*label)->caption(); }

    // A temperature whose label shows a failed sensor reports its sensor
    // error instead of its high message.
    void readingEvents(const ItemInfo& info) {
        const bool comma = hasComma(info.item);
        // High and low are tested separately, so an item with both bits set yields two events. The
        // sensor error can replace just the high message, and only for an item that has an error
        // message at all.
        if (isSet(word_, info.highBit)) {
            const bool error = info.errorMessage != kNoMessage &&
                               shownStatus(caption(info.label)) == ShownStatus::Failed;
            event(kRed, error ? info.errorMessage : info.highMessage, comma);
        }
        if (isSet(word_, info.lowBit)) event(kBlue, info.lowMessage, comma);
    }

    // With the comma, an event reads: font tag, blank, message, comma, closing tag.
    void event(const char* colour, int message, bool comma) {
        text_ += std::string("<font color=") + colour + "> " + msg(message) + (comma ? "," : "") +
                 "</font>";
    }

    void readingLine(const ReadingLine& line) {
        const ItemInfo& info = infoOf(line.item);
        const std::string& label = msg(line.labelMessage);
        const std::string& reading = caption(info.label);
        const bool high = isSet(word_, info.highBit);
        const bool low = isSet(word_, info.lowBit);
        // A reading with both bits set gets a red line and a blue line; the plain line appears
        // only when neither bit is set.
        if (high) outOfRange(label, reading, line.unit, kRed);
        if (low) outOfRange(label, reading, line.unit, kBlue);
        if (!high && !low) inRange(label, reading, line.unit);
    }

    // Volt leaves the switch and takes the final return, which also gives the function a result
    // for a value outside the enumeration.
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

    // For a CPU caption of 71 the coloured part reads 71, the Celsius unit and the out-of-range
    // message, so the label itself stays uncoloured.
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

    // Column 1 of the grid's row 1 belongs to disk 0 and column 2 to disk 1. Each raised disk gets
    // its own red line; with neither raised, a single normal line shows the cell of column 1 for
    // both.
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
