// The port-I/O library: byte access to I/O ports and word reads of physical
// memory for programs without a driver of their own. The program loads it
// as "inpout32.dll" and resolves Inp32, Out32 and GetPhysLong; the loader
// attaches the machine's port bus through QmvPortIoAttach. Until a bus is
// attached, ports read 0xFF, writes vanish and memory reads fail.
#include <cstdint>

#include "platform/modules/PortIoBus.h"

#define QMV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const QmvPortIoBus* gBus = nullptr;
constexpr int16_t kFloatingBus = 0xFF;
}  // namespace

QMV_EXPORT void QmvPortIoAttach(const QmvPortIoBus* bus) {
    gBus = bus;
}

// The byte read in the low 8 bits.
QMV_EXPORT int16_t Inp32(int16_t port) {
    if (gBus == nullptr) return kFloatingBus;
    return gBus->readPort(gBus->context, static_cast<uint16_t>(port));
}

// Writes the low byte of value.
QMV_EXPORT void Out32(int16_t port, int16_t value) {
    if (gBus != nullptr) {
        gBus->writePort(gBus->context, static_cast<uint16_t>(port), static_cast<uint8_t>(value));
    }
}

// Reads the 32-bit word at a physical address given in a pointer argument.
QMV_EXPORT int32_t GetPhysLong(uint8_t* physicalAddress, uint32_t* value) {
    if (gBus == nullptr || value == nullptr) return 0;
    const auto address = reinterpret_cast<uintptr_t>(physicalAddress);
    if (address > UINT32_MAX) return 0;
    return gBus->readPhysical(gBus->context, static_cast<uint32_t>(address), value) != 0 ? 1 : 0;
}
