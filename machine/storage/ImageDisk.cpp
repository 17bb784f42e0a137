/*
 * Maps sector reads and writes onto one image file through a descriptor that is opened on first
 * use and kept until destruction. Reads never create the file and fill what it lacks with zeros; a
 * write creates it when it is missing.
 */
#include "machine/storage/ImageDisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qmv::machine {

ImageDisk::ImageDisk(std::string imagePath, DriveIdentity identity)
    : path_(std::move(imagePath)), identity_(std::move(identity)) {}

ImageDisk::~ImageDisk() {
    if (fd_ >= 0) ::close(fd_);
}

bool ImageDisk::inside(uint64_t offset, uint32_t length) const {
    // Subtracting instead of adding offset and length avoids overflow. On a 4096-byte disk, offset
    // 3584 leaves 512 bytes, so a length of 1024 is refused.
    return offset % kSectorSize == 0 && length % kSectorSize == 0 && offset <= sizeBytes() &&
           length <= sizeBytes() - offset;
}

bool ImageDisk::openImage(bool create) {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    // Only a missing file leads to creation; another error, such as denied access, is reported as
    // a failure.
    if (fd_ < 0 && errno == ENOENT && create) {
        std::error_code ignored;
        const auto folder = std::filesystem::path(path_).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Sparse: only the sectors written take room.
        if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(sizeBytes())) != 0) {
            ::close(fd_);
            // Keeps later calls and the destructor from using the closed descriptor.
            fd_ = -1;
        }
    }
    return fd_ >= 0;
}

bool ImageDisk::read(uint64_t offset, uint8_t* buffer, uint32_t length) {
    if (!inside(offset, length)) return false;
    if (!openImage(false)) {
        // errno still comes from the failed open, so nothing that could change it may go in
        // between.
        if (errno != ENOENT) return false;
        std::memset(buffer, 0, length);  // never written: blank medium
        return true;
    }
    uint32_t done = 0;
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < length) {
        const ssize_t n =
            ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) return false;
        if (n == 0) {  // an image shorter than the disk reads blank past its end
            std::memset(buffer + done, 0, length - done);
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool ImageDisk::write(uint64_t offset, const uint8_t* buffer, uint32_t length) {
    if (!inside(offset, length) || !openImage(true)) return false;
    uint32_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pwrite(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
        // Chunks written before the failure stay in the image.
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

}  // namespace qmv::machine
