/*
 * Supplies monotonic and wall time in milliseconds, from the system's clocks or from a counter
 * moved by advanceTo. Local time is derived from whichever wall time the clock reports.
 */
#include "platform/clock/Clock.h"

#include <ctime>
#include <thread>

namespace qmv::platform {

namespace {

int64_t steadyNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

LocalTime Clock::localTime() const {
    const int64_t wall = wallMs();
    const time_t seconds = static_cast<time_t>(wall / 1000);
    // A cycle asks several times within one second; the zone rules are
    // looked up once per second (per thread, whichever clock asks).
    thread_local time_t cachedSecond = -1;
    thread_local tm cachedParts{};
    if (seconds != cachedSecond) {
        localtime_r(&seconds, &cachedParts);
        cachedSecond = seconds;
    }
    const tm& parts = cachedParts;
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    // Taken from the wall time, not the cached parts, so it stays current within a second: 5250 ms
    // gives 250 here.
    t.millisecond = static_cast<int>(wall % 1000);
    t.dayOfWeek = parts.tm_wday;
    return t;
}

// Fixes the zero point, so monotonicMs counts from this object's construction.
RealClock::RealClock() : startNs_(steadyNs()) {}

int64_t RealClock::monotonicMs() const {
    return (steadyNs() - startNs_) / 1000000;
}

int64_t RealClock::wallMs() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void RealClock::sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RealClock::advanceTo(int64_t target) {
    const int64_t now = monotonicMs();
    // A target already passed must not reach the cast, where a negative difference would become a
    // very long sleep.
    if (target > now) sleep(static_cast<uint32_t>(target - now));
}

VirtualClock::VirtualClock(int64_t startWallMs) : startWallMs_(startWallMs) {}

void VirtualClock::advanceTo(int64_t target) {
    // An earlier target is ignored, so this call cannot turn time back.
    if (target > nowMs_) nowMs_ = target;
}

}  // namespace qmv::platform
