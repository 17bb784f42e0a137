/*
 * Keeps one process-wide list of port ranges; adding, removing by owner and looking up all take
 * the same mutex.
 */
#include "machine/chipsets/SteadyPorts.h"

#include <mutex>
#include <vector>

namespace qmv::machine::steady_ports {

namespace {

struct Range {
    const PortSpace* space;
    uint32_t first;
    uint32_t count;
    const void* owner;
};

// Machines may live on several threads at once.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<Range>& ranges() {
    static std::vector<Range> r;
    return r;
}

}  // namespace

void add(const PortSpace& space, uint16_t first, uint32_t count, const void* owner) {
    const std::lock_guard guard(lock());
    ranges().push_back({&space, first, count, owner});
}

void remove(const void* owner) {
    const std::lock_guard guard(lock());
    std::erase_if(ranges(), [owner](const Range& r) { return r.owner == owner; });
}

bool contains(const PortSpace& space, uint16_t port) {
    const std::lock_guard guard(lock());
    for (const Range& r : ranges()) {
        // The lower bound is tested first so the subtraction cannot go below zero. With first
        // 0x400 and count 16, port 0x40F gives 15 and matches, while 0x410 gives 16 and does not.
        if (r.space == &space && port >= r.first && port - r.first < r.count) return true;
    }
    return false;
}

}  // namespace qmv::machine::steady_ports
