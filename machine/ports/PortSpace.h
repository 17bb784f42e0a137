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

  private:
    struct Range {
        uint16_t first;
        uint32_t count;
        PortDevice* device;
    };
    PortDevice* owner(uint16_t port) const;

    std::vector<Range> ranges_;
};

}  // namespace qmv::machine
