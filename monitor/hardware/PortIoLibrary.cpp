/*
 * Forwards port and physical-memory access to the bound library's entry points, testing the
 * pointer it needs before each call.
 */
#include "monitor/hardware/PortIoLibrary.h"

namespace qmv::monitor {

// The pointers are cleared before the module goes, so none is left pointing into unloaded code.
void PortIoLibrary::release() {
    Inp32 = nullptr;
    Out32 = nullptr;
    GetPhysLong = nullptr;
    module.reset();
}

uint8_t PortIoLibrary::in(uint16_t port) {
    if (Inp32 == nullptr) return 0xFF;
    return static_cast<uint8_t>(Inp32(static_cast<int16_t>(port)) & 0xFF);
}

void PortIoLibrary::out(uint16_t port, uint8_t value) {
    if (Out32 != nullptr) Out32(static_cast<int16_t>(port), value);
}

bool PortIoLibrary::physLong(uint32_t address, uint32_t& value) {
    if (GetPhysLong == nullptr) return false;
    // The library takes the physical address in a pointer-sized argument.
    auto* where = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
    return GetPhysLong(where, &value) != 0;
}

}  // namespace qmv::monitor
