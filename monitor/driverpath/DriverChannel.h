// The monitor's side of the bus driver: copies the driver image for the
// system's generation and bitness into the system's driver folder, keeps the
// "Zendrel" kernel service, opens \\.\Zendrel (recreating the service once
// when the first open fails), and sends the request block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "interface/ZendrelInterface.h"
#include "platform/devices/Device.h"
#include "platform/services/ServiceControl.h"

namespace qmv::monitor {

inline constexpr const char* kDriverServiceName = "Zendrel";
inline constexpr const char* kDriverOpenFailText = "Error : Open device driver FAIL";

struct DriverChannelSystem {
    platform::ServiceControl* services = nullptr;
    platform::DeviceRegistry* devices = nullptr;
    // Where the XP / Vista / Windows7 / x64 folders are (the current folder).
    std::filesystem::path sourceFolder;
    // The system folder as this program sees it.
    std::filesystem::path systemDirectory;
    // The class library's ShowMessage.
    std::function<void(const std::string&)> showMessage;
};

class DriverChannel {
  public:
    DriverChannel(DriverChannelSystem system, int osGeneration, uint8_t osBitness);

    // 0 when open, 1 when the driver could not be opened.
    int open();
    bool isOpen() const { return handle_ != nullptr; }
    void close() { handle_.reset(); }

    // The image for this system ("x64\Zendrel.sys", ...); empty for an unknown generation.
    std::filesystem::path sourceImage() const;
    std::filesystem::path installedImage() const;
    std::string serviceBinaryPath() const;

    // Service helpers: each opens the manager and the service itself.
    bool stopService(const std::string& name);
    bool startService(const std::string& name);
    bool deleteService(const std::string& name);
    bool createService(const std::string& name, const std::string& binaryPath);

    bool selectBus(uint32_t busType);
    bool transact();
    // Debug output "Drel Address = 0x%08X".
    bool logSmbusBase();
    // Byte read of command at the chip's address (code 0x97 answers at 0x98);
    // the value is in request().Result.
    bool readChipRegister(uint16_t command, int chipCode);
    // Low byte of Result, 0 on failure.
    uint8_t readByte(uint8_t address, uint8_t command);
    bool writeByte(uint8_t data, uint8_t command, uint8_t address);

    zendrel::SMBUS_REQUEST& request() { return request_; }
    uint32_t smbusBase() const { return smbusBase_; }
    uint32_t selection() const { return selection_; }

  private:
    bool control(uint32_t code, void* in, uint32_t inLength, void* out, uint32_t outLength);
    std::unique_ptr<platform::DeviceHandle> openDevice();

    DriverChannelSystem system_;
    int generation_;
    uint8_t bitness_;
    std::unique_ptr<platform::DeviceHandle> handle_;
    zendrel::SMBUS_REQUEST request_{};
    uint32_t selection_ = 0;
    uint32_t smbusBase_ = 0;
};

}  // namespace qmv::monitor
