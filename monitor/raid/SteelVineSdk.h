// The storage box's SDK library bound by export name, its text getters,
// and the two system questions asked before it is used: does the disk
// enumeration name an external disk, and does the box's service run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SystemServices.h"

namespace qmv::monitor {

inline constexpr char kSdkLibraryName[] = "SDKEngine.dll";
inline constexpr char kSdkServiceName[] = "SteelVine.exe";
// What a getter gives when the SDK call fails or answers nothing.
inline constexpr char kNoSdkText[] = "--";

class SteelVineSdk {
  public:
    explicit SteelVineSdk(const platform::SystemServices* system);
    ~SteelVineSdk();

    // Loads the library, looks up the thirteen entries and calls OpenSystem;
    // true when it returned 0. A missing entry fails like a busy SDK.
    bool BindSteelVineSdk();
    bool isOpen() const { return openState_ == 0; }
    // CloseSystem when open, then the library is released.
    void close();

    bool FirstBox(uint32_t& box);
    bool LogicalVolumeCount(uint32_t box, uint32_t& count);

    std::string GetDriveStatus(uint32_t box, uint32_t drive);
    std::string GetDeviceCapacity(uint32_t box, uint32_t drive);
    std::string GetPolicy(uint32_t box, uint32_t volume);
    std::string GetDriveSN(uint32_t box, uint32_t drive);
    std::string GetExpectedDriveSN(uint32_t box, uint32_t drive);
    std::string GetVolumeCapacity(uint32_t box, uint32_t volume);
    std::string GetBoxSerialNumber(uint32_t box);
    std::string GetDriveUsage(uint32_t box, uint32_t drive, uint32_t extra);

    // 1 when the registry's disk enumeration names an external disk, else 0.
    int ScanRAIDControl();
    // COM must be initialised; true when the last service object reads "Running".
    bool IsSteelVineServiceRunning();

  private:
    struct Entries;
    void unbind();

    const platform::SystemServices* system_;
    std::unique_ptr<platform::Module> module_;
    std::unique_ptr<Entries> entries_;
    int32_t openState_ = -1;
};

}  // namespace qmv::monitor
