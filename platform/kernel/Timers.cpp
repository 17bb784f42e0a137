// Kernel timers, delays and bus time, all on the platform clock.
#include "platform/kernel/Kernel.h"

namespace qmv::kernel {

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t k100nsPerMs = 10000;

}  // namespace

BOOLEAN Kernel::setTimer(KTIMER* timer, LARGE_INTEGER due, KDPC* dpc) {
    const BOOLEAN wasInserted = timer->Inserted;
    // Negative: relative in 100 ns units; positive: absolute (taken as from clock start).
    const int64_t ms = due.QuadPart < 0 ? clock_.monotonicMs() + (-due.QuadPart) / k100nsPerMs
                                        : due.QuadPart / k100nsPerMs;
    timer->DueMs = ms;
    timer->Dpc = dpc;
    timer->Inserted = 1;
    // The kernel keeps the pointer, so the timer must stay in place until it expires or is
    // cancelled.
    timers_.insert(timer);
    timerSetSinceWrite_ = true;
    return wasInserted;
}

BOOLEAN Kernel::cancelTimer(KTIMER* timer) {
    const BOOLEAN wasInserted = timer->Inserted;
    timer->Inserted = 0;
    timers_.erase(timer);
    return wasInserted;
}

void Kernel::runDueTimers() {
    const int64_t now = clock_.monotonicMs();
    for (auto it = timers_.begin(); it != timers_.end();) {
        KTIMER* timer = *it;
        if (timer->DueMs > now) {
            ++it;
            continue;
        }
        // Taken out and marked as not inserted before its routine runs, so that the routine can
        // set the same timer again.
        it = timers_.erase(it);
        timer->Inserted = 0;
        if (KDPC* dpc = timer->Dpc; dpc != nullptr && dpc->DeferredRoutine != nullptr) {
            const KIRQL previous = irql_;
            irql_ = DISPATCH_LEVEL;
            dpc->DeferredRoutine(dpc, dpc->DeferredContext, nullptr, nullptr);
            irql_ = previous;
        }
    }
}

// Collects small costs until they make whole milliseconds: with nothing owed, 1,500,000 ns sleeps
// 1 ms and leaves 500,000 owed.
void Kernel::busTime(int64_t ns) {
    nsOwed_ += ns;
    if (nsOwed_ >= kNsPerMs) {
        const int64_t ms = nsOwed_ / kNsPerMs;
        nsOwed_ -= ms * kNsPerMs;
        clock_.sleep(static_cast<uint32_t>(ms));
    }
    // Checked even when no millisecond was slept, because afterRead() may have just moved the
    // clock to a due time.
    if (!timers_.empty()) runDueTimers();
}

void Kernel::delay(int64_t interval100ns) {
    // Only a negative, relative interval sleeps; zero or a positive one just runs the timers
    // already due.
    const int64_t ms = interval100ns < 0 ? -interval100ns / k100nsPerMs : 0;
    if (ms > 0) clock_.sleep(static_cast<uint32_t>(ms));
    runDueTimers();
}

void Kernel::stall(ULONG microseconds) {
    busTime(static_cast<int64_t>(microseconds) * 1000);
}

}  // namespace qmv::kernel
