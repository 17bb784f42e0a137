/*
 * Puts a kernel driver's image and service in place, opens its device and passes requests through
 * the handle. open() comes first: without a handle, control() refuses every request. The read and
 * write helpers fill one shared request block, which transact() hands over as both input and
 * output, so an answer lasts only until the next request. open() ignores the results of the single
 * service and copy steps and judges by whether the device opens.
 */
#include "monitor/driverpath/DriverChannel.h"

#include <cstdio>
#include <cstring>

#include "monitor/startup/ProcessState.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {
constexpr const char* kImageName = "Zendrel.sys";
}

DriverChannel::DriverChannel(DriverChannelSystem system, int osGeneration, uint8_t osBitness)
    : system_(std::move(system)), generation_(osGeneration), bitness_(osBitness) {}

// The empty path makes open() skip the copy and go straight to the device. Vista and Windows 7
// share the x64 folder on 64 bits, while the first case uses XP for either bitness.
std::filesystem::path DriverChannel::sourceImage() const {
    const bool x64 = bitness_ == kOsBitness64;
    switch (generation_) {
        case kOsGeneration2000ToServer2003:
            return system_.sourceFolder / "XP" / kImageName;
        case kOsGenerationVista:
            return system_.sourceFolder / (x64 ? "x64" : "Vista") / kImageName;
        case kOsGenerationWindows7:
            return system_.sourceFolder / (x64 ? "x64" : "Windows7") / kImageName;
        default:
            return {};
    }
}

std::filesystem::path DriverChannel::installedImage() const {
    return system_.systemDirectory / "DRIVERS" / kImageName;
}

// On 64-bit Windows, what a 32-bit program writes to system32 is redirected to SysWOW64, so the
// service has to name that folder.
std::string DriverChannel::serviceBinaryPath() const {
    return bitness_ == kOsBitness64 ? "SysWOW64\\DRIVERS\\Zendrel.sys"
                                    : "system32\\DRIVERS\\Zendrel.sys";
}

bool DriverChannel::stopService(const std::string& name) {
    if (system_.services == nullptr) return false;
    auto manager = system_.services->openManager();
    if (!manager) return false;
    auto service = manager->open(name);
    return service && service->stop();
}

bool DriverChannel::startService(const std::string& name) {
    if (system_.services == nullptr) return false;
    auto manager = system_.services->openManager();
    if (!manager) return false;
    auto service = manager->open(name);
    if (!service) return false;
    // start() also fails for a driver that already runs, which counts as success here. lastError()
    // is read only after such a failure.
    return service->start() ||
           system_.services->lastError() == platform::service::ErrorServiceAlreadyRunning;
}

bool DriverChannel::deleteService(const std::string& name) {
    if (system_.services == nullptr) return false;
    auto manager = system_.services->openManager();
    if (!manager) return false;
    auto service = manager->open(name);
    return service && service->remove();
}

bool DriverChannel::createService(const std::string& name, const std::string& binaryPath) {
    if (system_.services == nullptr) return false;
    auto manager = system_.services->openManager();
    if (!manager) return false;
    platform::ServiceConfig config;
    config.name = name;
    config.displayName = name;
    config.binaryPath = binaryPath;
    config.serviceType = platform::service::KernelDriver;
    config.startType = 2;  // automatic
    config.errorControl = platform::service::ErrorNormal;
    if (manager->create(config)) return true;
    // An existing service counts as success, but nothing here changes its settings, binaryPath
    // included, so open() has to delete before it creates.
    return system_.services->lastError() == platform::service::ErrorServiceExists;
}

std::unique_ptr<platform::DeviceHandle> DriverChannel::openDevice() {
    return system_.devices != nullptr ? system_.devices->open(zendrel::kUserDevicePath) : nullptr;
}

int DriverChannel::open() {
    const std::string binaryPath = serviceBinaryPath();
    if (handle_) return 0;
    const auto source = sourceImage();
    const auto target = installedImage();
    // Passing ec keeps file errors from throwing. A failed copy shows only later, when the device
    // does not open.
    std::error_code ec;
    // An installed copy is never replaced; the first copy resets the service.
    if (!source.empty() && !std::filesystem::exists(target, ec)) {
        stopService(kDriverServiceName);
        deleteService(kDriverServiceName);
        std::filesystem::create_directories(target.parent_path(), ec);
        std::filesystem::copy_file(source, target,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    handle_ = openDevice();
    // A first installation also comes through here, since the copy step has deleted the service
    // and only this block creates it.
    if (!handle_) {
        platform::outputDebugString(binaryPath);
        stopService(kDriverServiceName);
        deleteService(kDriverServiceName);
        createService(kDriverServiceName, binaryPath);
        startService(kDriverServiceName);
        handle_ = openDevice();
    }
    if (!handle_) {
        if (system_.showMessage) system_.showMessage(kDriverOpenFailText);
        return 1;
    }
    return 0;
}

bool DriverChannel::control(uint32_t code, void* in, uint32_t inLength, void* out,
                            uint32_t outLength) {
    if (!handle_) return false;
    uint32_t returned = 0;
    return handle_->control(code, in, inLength, out, outLength, returned);
}

bool DriverChannel::selectBus(uint32_t busType) {
    // Stored before the request goes out, so selection() tells what was last asked for, even if
    // the request failed.
    selection_ = busType;
    return control(zendrel::IOCTL_SELECT_BUS, &selection_, sizeof selection_, nullptr, 0);
}

bool DriverChannel::transact() {
    return control(zendrel::IOCTL_SMBUS_TRANSACT, &request_, sizeof request_, &request_,
                   sizeof request_);
}

bool DriverChannel::logSmbusBase() {
    const bool ok =
        control(zendrel::IOCTL_GET_SMBUS_BASE, nullptr, 0, &smbusBase_, sizeof smbusBase_);
    char text[32];
    // Logged even when the request fails, with whatever smbusBase_ then holds. The text takes at
    // most 25 characters and a terminator, which fits the buffer.
    std::snprintf(text, sizeof text, "Drel Address = 0x%08X", smbusBase_);
    platform::outputDebugString(text);
    return ok;
}

namespace {
// Splits the command over two fields: 0x0150 becomes Command 0x50 and Reserved0 0x01. An 8-bit
// command sets Reserved0 to 0, which clears what an earlier request left there.
void setCommand(zendrel::SMBUS_REQUEST& r, uint16_t command) {
    r.Command = static_cast<uint8_t>(command);
    r.Reserved0 = static_cast<uint8_t>(command >> 8);
}
}  // namespace

// Result is not set here, so a caller can preset it and recognise a read that brought no answer.
bool DriverChannel::readChipRegister(uint16_t command, int chipCode) {
    request_.Operation = zendrel::OP_READ_BYTE;
    request_.Address = static_cast<uint8_t>(chipCode == 0x97 ? 0x98 : chipCode);
    setCommand(request_, command);
    return transact();
}

uint8_t DriverChannel::readByte(uint8_t address, uint8_t command) {
    request_.Operation = zendrel::OP_READ_BYTE;
    request_.Address = address;
    setCommand(request_, command);
    // A failed read and a register that holds 0 look the same here; readChipRegister() tells them
    // apart.
    return transact() ? static_cast<uint8_t>(request_.Result) : 0;
}

// The order is data, command, address, while readByte() takes the address first; all are uint8_t,
// so a swap compiles unnoticed.
bool DriverChannel::writeByte(uint8_t data, uint8_t command, uint8_t address) {
    request_.Operation = zendrel::OP_WRITE_BYTE;
    request_.Address = address;
    setCommand(request_, command);
    request_.DataLow = data;
    request_.DataHigh = 0;
    return transact();
}

}  // namespace qmv::monitor
