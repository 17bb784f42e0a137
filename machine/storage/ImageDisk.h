// A disk whose sectors live in a sparse image file. The file is created,
// at the disk's full size, on the first write; until then the disk reads
// as zeros.
#pragma once

#include <cstdint>
#include <string>

#include "machine/storage/DriveIdentity.h"

namespace qmv::machine {

inline constexpr uint32_t kSectorSize = 512;

class ImageDisk {
  public:
    ImageDisk(std::string imagePath, DriveIdentity identity);
    ~ImageDisk();
    ImageDisk(const ImageDisk&) = delete;
    ImageDisk& operator=(const ImageDisk&) = delete;

    const DriveIdentity& identity() const { return identity_; }
    const std::string& imagePath() const { return path_; }
    uint64_t sizeBytes() const { return identity_.sectors * kSectorSize; }

    // Whole sectors inside the disk; false otherwise or on a file error.
    bool read(uint64_t offset, uint8_t* buffer, uint32_t length);
    bool write(uint64_t offset, const uint8_t* buffer, uint32_t length);

  private:
    bool inside(uint64_t offset, uint32_t length) const;
    bool openImage(bool create);

    std::string path_;
    DriveIdentity identity_;
    int fd_ = -1;
};

}  // namespace qmv::machine
