// PCI configuration space: 256 bytes per function, reached by bus, device,
// function and offset, and through configuration mechanism 1 on the ports
// 0xCF8 (address) and 0xCFC..0xCFF (data). A function nobody added reads all
// ones, as an empty slot does.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "machine/ports/PortDevice.h"

namespace qmv::machine {

namespace pci {
inline constexpr uint16_t kAddressPort = 0xCF8;
inline constexpr uint16_t kDataPort = 0xCFC;
inline constexpr uint32_t kPortSpan = 8;
inline constexpr uint32_t kEnableBit = 0x80000000u;
}  // namespace pci

struct PciFunctionAddress {
    uint8_t bus = 0;
    uint8_t device = 0;    // 0..31
    uint8_t function = 0;  // 0..7
    auto operator<=>(const PciFunctionAddress&) const = default;
};

class PciConfigSpace final : public PortDevice {
  public:
    using Config = std::array<uint8_t, 256>;

    // Adds a function with all registers zero; returns its registers.
    Config& add(PciFunctionAddress where);
    uint8_t read8(PciFunctionAddress where, uint8_t offset) const;
    // The vendor ID register (offsets 0 and 1): all ones for an empty slot.
    uint16_t vendor(PciFunctionAddress where) const;
    void write8(PciFunctionAddress where, uint8_t offset, uint8_t value);

    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

    // Keeps the registers as they are now as the power-on state: the
    // firmware's settings, once the board is built.
    void keepAsPowerOn() { powerOn_ = functions_; }
    // Every function back to its power-on registers (a function added
    // since comes up all zero), the address latch cleared.
    void reset() override;

  private:
    // The function's registers, null when nobody added it.
    Config* find(PciFunctionAddress where) const;

    std::map<PciFunctionAddress, Config> functions_;
    std::map<PciFunctionAddress, Config> powerOn_;
    // The same functions by bus and slot (device * 8 + function), so that a
    // scan of every bus and slot, as a driver's search does, costs one
    // lookup per slot; buses without functions have no table.
    using BusSlots = std::array<Config*, 256>;
    std::array<std::unique_ptr<BusSlots>, 256> buses_;
    uint32_t address_ = 0;
};

}  // namespace qmv::machine
