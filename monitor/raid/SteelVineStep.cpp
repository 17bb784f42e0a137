/*
 * Reads the storage box once per monitor cycle and shows the result in the form's grids and on the
 * box's drive lights. DetectRAID looks for a box with a volume, then refreshDisk turns each
 * drive's status word into a translated cell text. Those cells also carry state: refreshDisk reads
 * the previous text to notice a returning disk, and writeIndicator derives the lights from them.
 * The cells must therefore be set before the indicator is written.
 */
#include "monitor/raid/SteelVineStep.h"

#include "monitor/raid/RaidTexts.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

constexpr int kStatusRow = 1;
constexpr int kCapacityRow = 2;
// Slept before the second and third try, so a box without volumes holds up the cycle for about two
// seconds plus the SDK calls.
constexpr uint32_t kRetryMs = 1000;

struct StatusWord {
    const char* word;
    int message;
};
// The box's drive status words and the cell texts they give.
constexpr StatusWord kStatusWords[] = {
    {"Normal", raid_msg::Normal},       {"Rebuilding", raid_msg::Rebuilding},
    {"Unplugged", raid_msg::Unplugged}, {"VerifyingRebuild", raid_msg::VerifyingRebuild},
    {"NewDrive", raid_msg::NewDrive},   {"WrongSlot", raid_msg::WrongSlot},
    {"Mistmatch", raid_msg::Mismatch},  {"Busted", raid_msg::Busted},
};

// Indicator registers: the box's drive lights.
namespace indicator_reg {
constexpr uint8_t Enable = 0;
constexpr uint8_t Disk0 = 1;
constexpr uint8_t Disk1 = 2;
}  // namespace indicator_reg
constexpr uint8_t kLightNormal = 1;
constexpr uint8_t kLightRebuilding = 3;
constexpr uint8_t kLightVerifying = 5;
constexpr uint8_t kLightOff = 0;

}  // namespace

SteelVineStep::SteelVineStep(SteelVineSdk& sdk, TMainFormDesign& form, const LanguageTables& tables,
                             DiskAlarms& alarms, platform::Clock& clock,
                             StatusIndicatorBus indicator, bool indicatorFound)
    : sdk_(sdk),
      form_(form),
      tables_(tables),
      alarms_(alarms),
      clock_(clock),
      indicator_(std::move(indicator)),
      indicatorFound_(indicatorFound) {}

// The cells are refreshed first, so the alarms are evaluated after this cycle's reading and not
// before it.
void SteelVineStep::run(MonitorCycle& cycle) {
    DetectRAID();
    alarms_.evaluate(RaidBackend::SteelVine, cycle);
}

// Words are matched exactly, including case. Anything else, such as the "--" of a failed SDK call,
// becomes OtherStatus.
std::string SteelVineStep::statusCell(const std::string& status) const {
    for (const auto& s : kStatusWords) {
        if (status == s.word) return tables_.message(s.message);
    }
    return tables_.message(raid_msg::OtherStatus);
}

void SteelVineStep::refreshDisk(int disk, uint32_t box) {
    // Copied before setCell overwrites it, as the old text is the only record that the disk was
    // unplugged.
    const std::string cell = form_.StringGrid1->cell(disk + 1, kStatusRow);
    const std::string status = sdk_.GetDriveStatus(box, static_cast<uint32_t>(disk));
    const bool backAgain = cell == tables_.message(raid_msg::PluggedInAgain) ||
                           cell == tables_.message(raid_msg::Unplugged);
    // PluggedInAgain stays for as long as the drive reports Normal. Unplugged, Normal, Normal
    // shows messages 80, 111, 111; a Rebuilding in between shows 79, and the next Normal then
    // gives 78.
    form_.StringGrid1->setCell(disk + 1, kStatusRow,
                               backAgain && status == "Normal"
                                   ? tables_.message(raid_msg::PluggedInAgain)
                                   : statusCell(status));
}

void SteelVineStep::DetectRAID() {
    uint32_t box = 0;
    uint32_t volumes = 0;
    for (int attempt = 0; attempt < kVolumeTries; ++attempt) {
        if (attempt > 0) clock_.sleep(kRetryMs);
        if (sdk_.FirstBox(box) && sdk_.LogicalVolumeCount(box, volumes) && volumes != 0) break;
        // A failed call may still have written a count; clearing it keeps the check after the loop
        // honest.
        volumes = 0;
    }
    if (volumes == 0) {
        // The box answers with no volume: its disks cannot be told, which
        // shows as an unknown status (and its alarm) until a volume is back.
        platform::outputDebugString("SteelVine: the box reports no logical volume");
        for (int disk = 0; disk < 2; ++disk) {
            form_.StringGrid1->setCell(disk + 1, kStatusRow,
                                       tables_.message(raid_msg::OtherStatus));
            form_.StringGrid1->setCell(disk + 1, kCapacityRow, kNoSdkText);
        }
        // Both cells now hold OtherStatus, so this turns the two drive lights off.
        writeIndicator();
        return;
    }

    // Both disks compare with the language's Unplugged text, so that a
    // translated message 80 still finds a disk that came back.
    refreshDisk(0, box);
    refreshDisk(1, box);
    writeIndicator();
    form_.StringGrid1->setCell(1, kCapacityRow, sdk_.GetDeviceCapacity(box, 0));
    form_.StringGrid1->setCell(2, kCapacityRow, sdk_.GetDeviceCapacity(box, 1));
    // Volumes count from 0 but grid rows from 1, so volume 0 goes to row 1 and volume 1 to row 2.
    // Further volumes are not shown.
    if (volumes >= 1) form_.StringGrid2->setCell(1, 1, sdk_.GetPolicy(box, 0));
    if (volumes > 1) form_.StringGrid2->setCell(1, 2, sdk_.GetPolicy(box, 1));
}

// Does nothing when no indicator was found or no write function is set. With disk 0 Normal and
// disk 1 Rebuilding, registers 0, 1 and 2 receive 1, 1 and 3.
void SteelVineStep::writeIndicator() {
    if (!indicatorFound_ || !indicator_.writeByte) return;
    auto light = [this](int disk) {
        const std::string& cell = form_.StringGrid1->cell(disk + 1, kStatusRow);
        if (cell == tables_.message(raid_msg::Normal)) return kLightNormal;
        if (cell == tables_.message(raid_msg::Rebuilding)) return kLightRebuilding;
        if (cell == tables_.message(raid_msg::VerifyingRebuild)) return kLightVerifying;
        return kLightOff;
    };
    indicator_.writeByte(indicator_reg::Enable, 1);
    indicator_.writeByte(indicator_reg::Disk0, light(0));
    indicator_.writeByte(indicator_reg::Disk1, light(1));
}

}  // namespace qmv::monitor
