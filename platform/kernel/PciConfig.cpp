// PCI configuration space through the bus-data routines.
#include <optional>

#include "platform/kernel/Kernel.h"

namespace qmv::kernel {

namespace {

struct PciFunction {
    uint8_t bus;
    uint8_t device;
    uint8_t function;
};

// Slot: device number in bits 4..0, function number in bits 7..5.
std::optional<PciFunction> presentFunction(KernelHardware& hardware, ULONG bus, ULONG slot) {
    // Slot 0x2A, for example, is device 10 (0x2A & 0x1F), function 1 (0x2A >> 5).
    const PciFunction f{static_cast<uint8_t>(bus), static_cast<uint8_t>(slot & 0x1F),
                        static_cast<uint8_t>((slot >> 5) & 0x7)};
    // The range test comes first because f.bus has already been cut to eight bits: bus 0x100 would
    // otherwise be looked up as bus 0.
    if (bus > 0xFF || !hardware.functionPresent(f.bus, f.device, f.function)) return std::nullopt;
    return f;
}

}  // namespace

ULONG Kernel::getBusData(ULONG bus, ULONG slot, void* buffer, ULONG offset, ULONG length) {
    const auto f = presentFunction(hardware_, bus, slot);
    if (!f) return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    ULONG done = 0;
    // Stops at the end of the 256-byte space: offset 0xFE with length 4 moves two bytes and
    // returns 2. An offset of 256 moves none.
    for (; done < length && offset + done < 256; ++done) {
        bytes[done] = hardware_.readConfig8(f->bus, f->device, f->function,
                                            static_cast<uint8_t>(offset + done));
    }
    return done;
}

ULONG Kernel::setBusData(ULONG bus, ULONG slot, const void* buffer, ULONG offset, ULONG length) {
    const auto f = presentFunction(hardware_, bus, slot);
    // An absent function is left before afterWrite(), so the remembered port read survives a write
    // that reaches no device.
    if (!f) return 0;
    // A configuration write can change what the ports show.
    afterWrite();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    ULONG done = 0;
    // Bytes go out one at a time in rising offset order, with the same cut at 256 as a read.
    for (; done < length && offset + done < 256; ++done) {
        hardware_.writeConfig8(f->bus, f->device, f->function, static_cast<uint8_t>(offset + done),
                               bytes[done]);
    }
    return done;
}

}  // namespace qmv::kernel
