// Devices opened by name ("\\.\PhysicalDrive0"): a handle with a file
// pointer, reads and writes at that pointer, and the device control call.
// Calls return success and keep the system error code of the last failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qmv::platform {

// System error codes the device calls report.
namespace device_error {
inline constexpr uint32_t Success = 0;
inline constexpr uint32_t InvalidFunction = 1;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t NotReady = 21;
inline constexpr uint32_t SectorNotFound = 27;
inline constexpr uint32_t WriteFault = 29;
inline constexpr uint32_t ReadFault = 30;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t InsufficientBuffer = 122;
inline constexpr uint32_t NegativeSeek = 131;
inline constexpr uint32_t DeviceNotConnected = 1167;
}  // namespace device_error

// Device control codes of the storage stack.
namespace ioctl {
inline constexpr uint32_t SmartRcvDriveData = 0x0007C088;
inline constexpr uint32_t StorageQueryProperty = 0x002D1400;
}  // namespace ioctl

class DeviceHandle {
  public:
    virtual ~DeviceHandle() = default;

    // Sets the file pointer to a byte offset from the start.
    virtual bool seek(int64_t offset) = 0;
    // Transfer at the file pointer, which then moves past the bytes moved.
    virtual bool read(void* buffer, uint32_t length, uint32_t& transferred) = 0;
    virtual bool write(const void* buffer, uint32_t length, uint32_t& transferred) = 0;
    virtual bool control(uint32_t code, const void* in, uint32_t inLength, void* out,
                         uint32_t outLength, uint32_t& returned) = 0;

    uint32_t lastError() const { return lastError_; }

  protected:
    bool fail(uint32_t error) {
        lastError_ = error;
        return false;
    }

  private:
    uint32_t lastError_ = device_error::Success;
};

// Something that answers for a set of device names.
class DeviceProvider {
  public:
    virtual ~DeviceProvider() = default;
    // Null with error set when the name is not this provider's or cannot open.
    virtual std::unique_ptr<DeviceHandle> open(const std::string& name, uint32_t& error) = 0;
};

// The devices a program can open; its main adds the providers.
class DeviceRegistry {
  public:
    void add(DeviceProvider& provider) { providers_.push_back(&provider); }

    // Names compare without regard to case, as the system's object names do.
    std::unique_ptr<DeviceHandle> open(const std::string& name);
    uint32_t lastError() const { return lastError_; }

  private:
    std::vector<DeviceProvider*> providers_;
    uint32_t lastError_ = device_error::Success;
};

// "\\.\PhysicalDrive<n>" for drive numbers 0 to 15, otherwise -1.
int physicalDriveNumber(const std::string& name);
std::string physicalDriveName(int number);

}  // namespace qmv::platform
