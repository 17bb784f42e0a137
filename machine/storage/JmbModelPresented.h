// A drive the controller presents: one RAID volume or one single disk,
// with the mailbox state the firmware keeps per drive.
#pragma once

#include <array>

#include "machine/storage/JmbModel.h"

namespace qmv::machine {

class JmbControllerModel::Presented final : public Drive {
  public:
    Presented(JmbControllerModel& controller, std::string raidSerial,
              std::shared_ptr<ImageDisk> single)
        : controller_(controller), raidSerial_(std::move(raidSerial)), single_(std::move(single)) {}

    bool read(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t& error) override;
    bool write(uint64_t offset, const uint8_t* buffer, uint32_t length, uint32_t& error) override;
    const DriveIdentity* identity() const override;

    bool isVolume(const std::string& serial) const {
        return single_ == nullptr && raidSerial_ == serial;
    }
    bool isSingle(const ImageDisk* disk) const { return single_.get() == disk; }
    // The volume index or the port it stands for now; -1 when gone.
    int raidIndex() const;
    int port() const;

    // Mailbox state.
    int wakeProgress = 0;
    int64_t wakeSector = -1;
    int64_t mailboxSector = -1;
    int64_t replySector = -1;
    std::array<uint8_t, kSectorSize> reply{};

  private:
    // The disks the sectors go to; reads come from the first one.
    std::vector<ImageDisk*> targets() const;

    JmbControllerModel& controller_;
    std::string raidSerial_;
    std::shared_ptr<ImageDisk> single_;
    mutable DriveIdentity identity_;
};

}  // namespace qmv::machine
