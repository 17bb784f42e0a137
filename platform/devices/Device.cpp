/*
 * Opens devices by asking the registered providers in order, and converts between drive numbers
 * and names. The first handle wins; the registry keeps raw provider pointers, so providers must
 * outlive its use.
 */
#include "platform/devices/Device.h"

#include <cctype>

namespace qmv::platform {

namespace {
constexpr const char kDrivePrefix[] = "\\\\.\\physicaldrive";
constexpr int kDriveCount = 16;
}  // namespace

std::unique_ptr<DeviceHandle> DeviceRegistry::open(const std::string& name) {
    lastError_ = device_error::FileNotFound;
    for (DeviceProvider* provider : providers_) {
        uint32_t error = device_error::FileNotFound;
        auto handle = provider->open(name, error);
        if (handle) {
            lastError_ = device_error::Success;
            return handle;
        }
        // An error other than FileNotFound outlasts later FileNotFound answers, so NotReady
        // followed by FileNotFound still reports NotReady.
        if (error != device_error::FileNotFound) lastError_ = error;
    }
    return nullptr;
}

int physicalDriveNumber(const std::string& name) {
    const std::string prefix = kDrivePrefix;
    // At most two digits may follow the prefix, so number cannot overflow; 15 passes, while 16
    // reaches the final range check and gives -1.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 2) return -1;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return -1;
    }
    int number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        number = number * 10 + (name[i] - '0');
    }
    // "PhysicalDrive01" is not a name the system gives out.
    if (name.size() == prefix.size() + 2 && name[prefix.size()] == '0') return -1;
    return number < kDriveCount ? number : -1;
}

std::string physicalDriveName(int number) {
    return "\\\\.\\PhysicalDrive" + std::to_string(number);
}

}  // namespace qmv::platform
