// Facts about the operating system the program believes it runs on. On
// Linux these come from the simulated machine's description.
#pragma once

#include <cstdint>
#include <string>

namespace qmv::platform {

namespace os {
inline constexpr uint32_t PlatformWin32Windows = 1;  // the 9x family
inline constexpr uint32_t PlatformWin32Nt = 2;
inline constexpr uint16_t ArchitectureIntel = 0;
inline constexpr uint16_t ArchitectureIa64 = 6;
inline constexpr uint16_t ArchitectureAmd64 = 9;
}  // namespace os

struct OsVersionInfo {
    uint32_t platformId = os::PlatformWin32Nt;
    uint32_t majorVersion = 6;
    uint32_t minorVersion = 1;
    uint32_t buildNumber = 7601;
    std::string csdVersion;
};

struct SystemInfo {
    uint16_t processorArchitecture = os::ArchitectureAmd64;
    uint32_t numberOfProcessors = 2;
};

class OsInfo {
  public:
    virtual ~OsInfo() = default;
    virtual OsVersionInfo version() const = 0;
    // Whether the system library exports the native system information query.
    virtual bool hasNativeSystemInfo() const = 0;
    virtual SystemInfo nativeSystemInfo() const = 0;
    // What a 32-bit program sees without the native query.
    virtual SystemInfo systemInfo() const = 0;
};

}  // namespace qmv::platform
