// The port-I/O library once bound: the module and its three entry points.
// Null entry points (before binding, after release) read 0xFF and fail
// physical reads, so a stray call never crashes.
#pragma once

#include <cstdint>
#include <memory>

#include "monitor/hardware/PortAccess.h"
#include "platform/modules/ModuleLoader.h"

namespace qmv::monitor {

namespace portio {
inline constexpr const char* kLibraryFile = ".\\inpout32.dll";
inline constexpr const char* kInp32 = "Inp32";
inline constexpr const char* kOut32 = "Out32";
inline constexpr const char* kGetPhysLong = "GetPhysLong";

using Inp32Proc = int16_t (*)(int16_t port);
using Out32Proc = void (*)(int16_t port, int16_t value);
using GetPhysLongProc = int32_t (*)(uint8_t* physicalAddress, uint32_t* value);
}  // namespace portio

class PortIoLibrary final : public PortAccess {
  public:
    std::unique_ptr<platform::Module> module;
    portio::Inp32Proc Inp32 = nullptr;
    portio::Out32Proc Out32 = nullptr;
    portio::GetPhysLongProc GetPhysLong = nullptr;

    bool bound() const { return Inp32 != nullptr && Out32 != nullptr && GetPhysLong != nullptr; }
    // Frees the library; the entry points become null.
    void release();

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;
    bool physLong(uint32_t address, uint32_t& value) override;
};

}  // namespace qmv::monitor
