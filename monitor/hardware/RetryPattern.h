// Start-up waits on services and libraries: try; after a failed attempt
// sleep a second and try again, until an attempt succeeds or the limit has
// passed on the tick counter.
#pragma once

#include <cstdint>

#include "platform/clock/Clock.h"

namespace qmv::monitor {

inline constexpr uint32_t kRetryLimitMs = 10000;
inline constexpr uint32_t kRetryPauseMs = 1000;

template <typename Attempt>
bool retryFor(platform::Clock& clock, uint32_t limitMs, Attempt attempt) {
    const uint32_t start = clock.tickCount();
    for (;;) {
        if (attempt()) return true;
        if (clock.tickCount() - start > limitMs) return false;
        clock.sleep(kRetryPauseMs);
    }
}

}  // namespace qmv::monitor
