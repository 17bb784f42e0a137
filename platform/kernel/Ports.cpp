// I/O port accesses: each costs bus time and may end a timed poll early.
#include <algorithm>

#include "platform/kernel/Kernel.h"

namespace qmv::kernel {

uint32_t KernelHardware::readPort32(uint16_t port) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(readPort8(static_cast<uint16_t>(port + i))) << (8 * i);
    }
    return value;
}

void KernelHardware::writePort32(uint16_t port, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        writePort8(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A steady register read again with no write since holds what it held: the
// value comes from the last read instead of the device model, so a poll
// counted in thousands of reads costs little more than its loop. The access
// is still counted and still takes its bus time.
uint32_t Kernel::readPort(uint16_t port, int width) {
    ++portAccesses_;
    const bool again =
        lastRead_ && lastRead_->steady && lastRead_->port == port && lastRead_->width == width;
    const uint32_t value = again        ? lastRead_->value
                           : width == 1 ? hardware_.readPort8(port)
                                        : hardware_.readPort32(port);
    afterRead(port, width, value, again || steady(port, width));
    return value;
}

void Kernel::writePort(uint16_t port, int width, uint32_t value) {
    ++portAccesses_;
    afterWrite();
    if (width == 1) {
        hardware_.writePort8(port, static_cast<uint8_t>(value));
    } else {
        hardware_.writePort32(port, value);
    }
    busTime(kPortAccessNs);
}

// A write can change what any port reads: a repeated read no longer shows a
// wait that only a timer can end.
void Kernel::afterWrite() {
    lastRead_.reset();
    timerSetSinceWrite_ = false;
}

bool Kernel::steady(uint16_t port, int width) {
    for (int i = 0; i < width; ++i) {
        if (!hardware_.readIsSteady(static_cast<uint16_t>(port + i))) return false;
    }
    return true;
}

// A poll loop re-reading a register that only a write can change spins
// until a timer's routine ends it: nothing else can. Rather than spend a
// port access per virtual microsecond, the clock moves straight to the
// earliest due time, where the routine runs as it would have. The jump needs
// a timer set since the last write, as a timed wait starts: a loop bounded
// by a read count, started after a write, keeps its exact cost.
void Kernel::afterRead(uint16_t port, int width, uint32_t value, bool isSteady) {
    const bool repeat = lastRead_ && lastRead_->port == port && lastRead_->width == width &&
                        lastRead_->value == value;
    lastRead_ = LastRead{port, width, value, isSteady};
    if (repeat && timerSetSinceWrite_ && !timers_.empty() && isSteady) {
        int64_t due = (*timers_.begin())->DueMs;
        for (const KTIMER* t : timers_) due = std::min(due, t->DueMs);
        if (due > clock_.monotonicMs()) clock_.advanceTo(due);
    }
    busTime(kPortAccessNs);
}

}  // namespace qmv::kernel
