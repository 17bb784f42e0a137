// The 2000 ms timeout timer and the delay routine.
#include "driver/Zendrel.h"

namespace qmv::zendrel::driver {

namespace {
constexpr ULONG kStallsPerMs = 20;
constexpr ULONG kStallUs = 50;
}  // namespace

void TimeoutDpc(KDPC*, void* context, void*, void*) {
    static_cast<DRIVER_STATE*>(context)->TimedOut = 1;
}

// Clears the flag before the timer starts, so an expiry of the new timer cannot be wiped out.
void ArmTimeout(DRIVER_STATE* s, ULONG ms) {
    s->TimedOut = 0;
    LARGE_INTEGER due;
    // Negative means relative time, in 100 ns units: 2000 ms becomes -20,000,000.
    due.QuadPart = -static_cast<int64_t>(ms) * 10000;
    KeSetTimer(&s->TimeoutTimer, due, &s->TimeoutDpc);
}

void Delay(ULONG ms) {
    if (KeGetCurrentIrql() < DISPATCH_LEVEL) {
        LARGE_INTEGER interval;
        interval.QuadPart = -static_cast<int64_t>(ms) * 10000;
        KeDelayExecutionThread(KernelMode, 0, &interval);
        return;
    }
    // At DISPATCH_LEVEL or above a thread must not sleep, so this spins, 20 stalls of 50 µs per
    // millisecond.
    for (ULONG i = 0; i < ms * kStallsPerMs; ++i) KeStallExecutionProcessor(kStallUs);
}

}  // namespace qmv::zendrel::driver
