// The 64 KiB I/O port space: device models claim port ranges; a port nobody
// claims floats high (reads 0xFF) and swallows writes, as on a real bus.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/ports/PortDevice.h"

namespace qmv::machine {

class PortSpace {
  public:
    static constexpr uint8_t kFloatingBus = 0xFF;

    // Claims [first, first + count); returns false when the range overlaps
    // a claimed one or runs past the end of the space.
    bool attach(uint16_t first, uint32_t count, PortDevice& device);

    // Every port access of a run passes here: the device of the last
    // access is tried first, as a driver talks to one device for many
    // accesses in a row.
    uint8_t read(uint16_t port) {
        PortDevice* device = owner(port);
        return device != nullptr ? device->readPort(port) : kFloatingBus;
    }
    void write(uint16_t port, uint8_t value) {
        if (PortDevice* device = owner(port)) device->writePort(port, value);
    }
    // A reset of the bus: every device on it back to its power-on state.
    void reset();

    // Marks ports whose reads have no side effect and whose values change
    // only through port writes, so a poll loop on them that only a timer can
    // end may skip ahead to the timer.
    void markSteady(uint16_t first, uint32_t count);
    bool isSteady(uint16_t port) const;

  private:
    struct Range {
        uint16_t first = 0;
        uint32_t count = 0;
        PortDevice* device = nullptr;

        bool holds(uint16_t port) const { return static_cast<uint32_t>(port - first) < count; }
    };
    PortDevice* owner(uint16_t port) { return last_.holds(port) ? last_.device : search(port); }
    PortDevice* search(uint16_t port);

    std::vector<Range> ranges_;
    Range last_;
    struct SteadyRange {
        uint16_t first;
        uint32_t count;
    };
    std::vector<SteadyRange> steady_;
};

}  // namespace qmv::machine
