// The monitor cycle's RAID step on a storage box: DetectRAID refreshes the
// disk cells, the status indicator, the capacities and the volume policies;
// then the two disks are evaluated.
#pragma once

#include <cstdint>
#include <functional>

#include "monitor/forms/MainFormDesign.h"
#include "monitor/raid/DiskAlarms.h"
#include "monitor/raid/SteelVineSdk.h"
#include "monitor/settings/MessageTables.h"
#include "platform/clock/Clock.h"

namespace qmv::monitor {

// The status indicator at SMBus address 0x9E, through the bus driver's
// byte operations.
struct StatusIndicatorBus {
    std::function<std::uint8_t(std::uint8_t reg)> readByte;
    std::function<bool(std::uint8_t reg, std::uint8_t value)> writeByte;
};

inline constexpr std::uint8_t kStatusIndicatorAddress = 0x9E;

class SteelVineStep {
  public:
    // How often DetectRAID asks for a logical volume, one second apart,
    // before it shows the box as not answering.
    static constexpr int kVolumeTries = 3;

    SteelVineStep(SteelVineSdk& sdk, TMainFormDesign& form, const LanguageTables& tables,
                  DiskAlarms& alarms, platform::Clock& clock, StatusIndicatorBus indicator,
                  bool indicatorFound);

    void run(MonitorCycle& cycle);
    void DetectRAID();

  private:
    std::string statusCell(const std::string& status) const;
    void refreshDisk(int disk, uint32_t box);
    void writeIndicator();

    SteelVineSdk& sdk_;
    TMainFormDesign& form_;
    const LanguageTables& tables_;
    DiskAlarms& alarms_;
    platform::Clock& clock_;
    StatusIndicatorBus indicator_;
    bool indicatorFound_;
};

}  // namespace qmv::monitor
