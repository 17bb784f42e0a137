/*
 * Keeps the registers in functions_ and finds them through per-bus slot tables that point into
 * that map. Map nodes do not move, so these pointers, and the references add returns, stay valid
 * while functions are added; reset overwrites the registers in place and keeps them valid too.
 * Accesses to the address ports fill or read a latch, and a data port access decodes the latch and
 * goes through read8 or write8.
 */
#include "machine/pci/PciConfigSpace.h"

namespace qmv::machine {

using namespace pci;

namespace {
constexpr uint8_t kDevices = 32;
constexpr uint8_t kFunctions = 8;

// Without this check device 32 would give slot 256, which wraps to 0 in slotOf and would land on
// device 0.
bool inRange(PciFunctionAddress where) {
    return where.device < kDevices && where.function < kFunctions;
}

uint8_t slotOf(PciFunctionAddress where) {
    return static_cast<uint8_t>(where.device * kFunctions + where.function);
}
}  // namespace

PciConfigSpace::Config& PciConfigSpace::add(PciFunctionAddress where) {
    // Adding an address a second time returns the registers already there, unchanged.
    Config& config = functions_[where];
    if (inRange(where)) {
        auto& slots = buses_[where.bus];
        if (!slots) slots = std::make_unique<BusSlots>();
        (*slots)[slotOf(where)] = &config;
    }
    return config;
}

void PciConfigSpace::reset() {
    for (auto& [where, config] : functions_) {
        const auto kept = powerOn_.find(where);
        config = kept != powerOn_.end() ? kept->second : Config{};
    }
    address_ = 0;
}

PciConfigSpace::Config* PciConfigSpace::find(PciFunctionAddress where) const {
    const auto& slots = buses_[where.bus];
    return slots && inRange(where) ? (*slots)[slotOf(where)] : nullptr;
}

uint8_t PciConfigSpace::read8(PciFunctionAddress where, uint8_t offset) const {
    const Config* config = find(where);
    return config == nullptr ? 0xFF : (*config)[offset];
}

uint16_t PciConfigSpace::vendor(PciFunctionAddress where) const {
    const Config* config = find(where);
    return config == nullptr ? 0xFFFF : static_cast<uint16_t>((*config)[0] | (*config)[1] << 8);
}

void PciConfigSpace::write8(PciFunctionAddress where, uint8_t offset, uint8_t value) {
    if (Config* config = find(where)) (*config)[offset] = value;
}

namespace {
// Bus is in bits 16 to 23, device in 11 to 15, function in 8 to 10: 0x80001904 is bus 0, device 3,
// function 1.
PciFunctionAddress decode(uint32_t address) {
    return {static_cast<uint8_t>(address >> 16), static_cast<uint8_t>((address >> 11) & 0x1F),
            static_cast<uint8_t>((address >> 8) & 0x07)};
}
}  // namespace

uint8_t PciConfigSpace::readPort(uint16_t port) {
    if (port < kDataPort) return static_cast<uint8_t>(address_ >> ((port - kAddressPort) * 8));
    if ((address_ & kEnableBit) == 0) return 0xFF;
    // The latch picks a group of four registers and the port the byte within it: latch offset 0x04
    // read through 0xCFE is register 0x06.
    const auto offset = static_cast<uint8_t>((address_ & 0xFC) + (port - kDataPort));
    return read8(decode(address_), offset);
}

void PciConfigSpace::writePort(uint16_t port, uint8_t value) {
    if (port < kDataPort) {
        const uint32_t shift = (port - kAddressPort) * 8;
        // Replaces one byte of the latch and keeps the other three: port 0xCF9 gives shift 8, so
        // bits 8 to 15 change.
        address_ = (address_ & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
        return;
    }
    if ((address_ & kEnableBit) == 0) return;
    const auto offset = static_cast<uint8_t>((address_ & 0xFC) + (port - kDataPort));
    write8(decode(address_), offset, value);
}

}  // namespace qmv::machine
