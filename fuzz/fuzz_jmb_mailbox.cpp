// Fuzzes what a disk holds and what a drive answers: the first three
// sectors choose the mailbox (MBR, GPT, Apple map or nothing), and the rest
// is the drive's reply to the SMART identify request and the storage
// property query, from which the drive identity is taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jmb39x/JmbChannel.h"
#include "jmb39x/JmbControllers.h"

using namespace qmv;

namespace {

class FuzzDrive final : public platform::DeviceHandle {
  public:
    FuzzDrive(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    bool seek(int64_t offset) override {
        position_ = offset;
        return offset >= 0;
    }
    bool read(void* buffer, uint32_t length, uint32_t& done) override {
        done = 0;
        if (position_ < 0 || position_ + length > 3 * 512) return fail(27);
        // Sectors past the input read as zeros.
        const auto at = static_cast<size_t>(position_);
        const size_t present =
            at < bytes_.size() ? std::min<size_t>(length, bytes_.size() - at) : 0;
        if (present != 0) std::memcpy(buffer, bytes_.data() + at, present);
        std::memset(static_cast<uint8_t*>(buffer) + present, 0, length - present);
        done = length;
        return true;
    }
    bool write(const void*, uint32_t, uint32_t& done) override {
        done = 0;
        return fail(5);
    }
    bool control(uint32_t code, const void*, uint32_t, void* out, uint32_t outLength,
                 uint32_t& returned) override {
        // After the sectors: a flag byte for each request, then the answer.
        const size_t at = 3 * 512;
        if (bytes_.size() <= at) return fail(1);
        const bool smart = code == platform::ioctl::SmartRcvDriveData;
        if (((bytes_[at] >> (smart ? 0 : 1)) & 1) == 0) return fail(1);
        std::memset(out, 0, outLength);
        const size_t n = std::min<size_t>(outLength, bytes_.size() - at - 1);
        std::memcpy(out, bytes_.data() + at + 1, n);
        returned = smart ? static_cast<uint32_t>(n) : static_cast<uint32_t>(bytes_[at] << 2);
        return true;
    }

  private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDrive drive(data, size);
    const uint32_t lba = jmb39x::selectJmbMailbox(&drive);
    if (lba <= 10 || lba > 255) std::abort();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const uint32_t stepped = jmb39x::selectJmbMailbox(&drive, attempt);
        if (stepped <= 10) std::abort();  // never into the first ten sectors
    }
    // Identifying a drive uses nothing of the controller list, so one empty
    // list serves every input.
    static platform::DeviceRegistry none;
    static platform::VirtualClock clock;
    static jmb39x::JmbControllers controllers(none, clock);
    char identity[sizeof(jmb39x::JmbDriveIdentity::identity) + 1];
    identity[sizeof identity - 1] = 0x5A;  // a guard byte past the identity
    controllers.identifyJmbDrive(&drive, identity);
    if (identity[sizeof identity - 1] != 0x5A) std::abort();
    return 0;
}
