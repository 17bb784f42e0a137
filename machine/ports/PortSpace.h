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

    uint8_t read(uint16_t port);
    void write(uint16_t port, uint8_t value);
    // A reset of the bus: every device on it back to its power-on state.
    void reset();

    // Marks ports whose reads have no side effect and whose values change
    // only through port writes, so a poll loop on them that only a timer can
    // end may skip ahead to the timer.
    void markSteady(uint16_t first, uint32_t count);
    bool isSteady(uint16_t port) const;

  private:
    struct Range {
        uint16_t first;
        uint32_t count;
        PortDevice* device;
    };
    PortDevice* owner(uint16_t port) const;

    std::vector<Range> ranges_;
    struct SteadyRange {
        uint16_t first;
        uint32_t count;
    };
    std::vector<SteadyRange> steady_;
};

}  // namespace qmv::machine
