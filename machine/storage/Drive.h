// What a physical drive name reaches: a disk of its own or a volume a RAID
// controller presents. The handle over it keeps the file pointer.
#pragma once

#include <cstdint>
#include <memory>

#include "machine/storage/DriveIdentity.h"
#include "platform/devices/Device.h"

namespace qmv::machine {

class Drive {
  public:
    virtual ~Drive() = default;
    // Whole sectors; false with a system error code.
    virtual bool read(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t& error) = 0;
    virtual bool write(uint64_t offset, const uint8_t* buffer, uint32_t length,
                       uint32_t& error) = 0;
    // Null when the drive is gone (unplugged, volume deleted).
    virtual const DriveIdentity* identity() const = 0;
};

std::unique_ptr<platform::DeviceHandle> makeDriveHandle(std::shared_ptr<Drive> drive);

}  // namespace qmv::machine
