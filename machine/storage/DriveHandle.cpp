/*
 * Turns a Drive into a device handle with a file pointer. Seeks only set the position; reads and
 * writes check sector alignment, pass the position to the drive and advance it on success, while
 * control requests are answered from the drive's identity.
 */
#include <limits>

#include "machine/storage/Drive.h"
#include "machine/storage/ImageDisk.h"

namespace qmv::machine {

namespace {

namespace err = platform::device_error;

class DriveHandle final : public platform::DeviceHandle {
  public:
    explicit DriveHandle(std::shared_ptr<Drive> drive) : drive_(std::move(drive)) {}

    bool seek(int64_t offset) override {
        // Any other offset is accepted, even one inside a sector or past the end; the next
        // transfer finds out.
        if (offset < 0) return fail(err::NegativeSeek);
        position_ = static_cast<uint64_t>(offset);
        return true;
    }

    bool read(void* buffer, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        if (!aligned(buffer, length)) return fail(err::InvalidParameter);
        uint32_t error = err::Success;
        // A failed transfer leaves the position and the zero count alone, so the caller can repeat
        // it at the same place.
        if (!drive_->read(position_, static_cast<uint8_t*>(buffer), length, error))
            return fail(error);
        return moved(length, transferred);
    }

    bool write(const void* buffer, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        if (!aligned(buffer, length)) return fail(err::InvalidParameter);
        uint32_t error = err::Success;
        if (!drive_->write(position_, static_cast<const uint8_t*>(buffer), length, error))
            return fail(error);
        return moved(length, transferred);
    }

    bool control(uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                 uint32_t& returned) override {
        returned = 0;
        // Asked anew on each request, because a drive can vanish while its handle is open. This
        // comes before the code is looked at, so a missing drive also hides an unknown code.
        const DriveIdentity* identity = drive_->identity();
        if (identity == nullptr) return fail(err::DeviceNotConnected);
        uint32_t error = err::Success;
        bool ok = false;
        if (code == platform::ioctl::SmartRcvDriveData) {
            ok = answerSmartIdentify(*identity, in, inLength, out, outLength, returned, error);
        } else if (code == platform::ioctl::StorageQueryProperty) {
            ok = answerStorageQuery(*identity, in, inLength, out, outLength, returned, error);
        } else {
            error = err::InvalidFunction;
        }
        return ok || fail(error);
    }

  private:
    // Raw drive I/O moves whole sectors at sector offsets.
    bool aligned(const void* buffer, uint32_t length) const {
        // Position 512 with length 1024 passes, position 100 does not. A length of zero passes
        // too, but the buffer must still not be null.
        return buffer != nullptr && length % kSectorSize == 0 && position_ % kSectorSize == 0;
    }
    bool moved(uint32_t length, uint32_t& transferred) {
        transferred = length;
        position_ += length;
        return true;
    }

    // Shared, so the drive object lives at least as long as an open handle.
    std::shared_ptr<Drive> drive_;
    uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<platform::DeviceHandle> makeDriveHandle(std::shared_ptr<Drive> drive) {
    return std::make_unique<DriveHandle>(std::move(drive));
}

}  // namespace qmv::machine
