/*
 * Keeps the claimed ranges free of overlap, so a port has at most one owner and the order of
 * attaching makes no difference to an access.
 */
#include "machine/ports/PortSpace.h"

namespace qmv::machine {

namespace {
constexpr uint32_t kPortCount = 0x10000;
}

bool PortSpace::attach(uint16_t first, uint32_t count, PortDevice& device) {
    if (count == 0 || first + count > kPortCount) return false;
    for (const auto& r : ranges_) {
        // Ranges that only touch are disjoint: 8 ports from 0xCF8 end before 0xD00, where another
        // range may start.
        const bool disjoint = first + count <= r.first || r.first + r.count <= first;
        if (!disjoint) return false;
    }
    ranges_.push_back({first, count, &device});
    return true;
}

PortDevice* PortSpace::search(uint16_t port) {
    for (const Range& r : ranges_) {
        if (r.holds(port)) {
            // Kept as a copy, since ranges_ may move its elements when it grows. An unclaimed port
            // leaves the last device in place.
            last_ = r;
            return r.device;
        }
    }
    return nullptr;
}

void PortSpace::reset() {
    for (const auto& r : ranges_) r.device->reset();
}

void PortSpace::markSteady(uint16_t first, uint32_t count) {
    steady_.push_back({first, count});
}

bool PortSpace::isSteady(uint16_t port) const {
    for (const SteadyRange& r : steady_) {
        if (port >= r.first && static_cast<uint32_t>(port - r.first) < r.count) return true;
    }
    return false;
}

}  // namespace qmv::machine
