// A storage box on the PC's USB with its vendor software: it opens after a
// while, reports its drives' states as they change over virtual time, their
// capacities and serials, and its volumes with their policies. The SDK
// library reaches it through the link the module loader hands over.
#pragma once

#include <array>
#include <string>

#include "machine/description/MachineDescription.h"
#include "machine/storagebox/Schedule.h"
#include "machine/timeline/SimulatedTime.h"
#include "platform/modules/StorageBoxLink.h"

namespace qmv::machine {

class StorageBox {
  public:
    static constexpr int kDrives = 4;
    static constexpr int kVolumes = 2;
    static constexpr uint32_t kBoxHandle = 0x5B0C;

    StorageBox(const DescriptionSection& section, const SimulatedTime& time);

    const QmvStorageBoxLink* link() const { return &link_; }

    // What tests look at.
    bool closed() const { return closed_; }

  private:
    int32_t open();
    int32_t text(uint32_t box, int what, uint32_t index, std::string& out) const;
    int64_t now() const { return time_.nowMs(); }

    const SimulatedTime& time_;
    QmvStorageBoxLink link_{};
    int64_t openAfterMs_ = 0;  // negative: never
    std::string serial_;
    Schedule volumes_;
    std::array<Schedule, kDrives> status_;
    std::array<std::string, kDrives> capacity_;
    std::array<std::string, kDrives> driveSerial_;
    std::array<std::string, kDrives> expectedSerial_;
    std::array<std::string, kDrives> usage_;
    std::array<std::string, kVolumes> policy_;
    std::array<std::string, kVolumes> volumeCapacity_;
    int openCalls_ = 0;
    bool closed_ = false;
};

}  // namespace qmv::machine
