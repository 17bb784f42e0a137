// The one clock of the product: every wait, tick count, date and time goes
// through it, so that a virtual clock can replay hours in moments.
#pragma once

#include <cstdint>
#include <memory>

namespace qmv::platform {

// Broken-down local time, as the system's local-time query fills it.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 0;  // 0 = Sunday
};

class Clock {
  public:
    virtual ~Clock() = default;

    // Milliseconds since the clock started, never wrapping.
    virtual int64_t monotonicMs() const = 0;
    // Wall time in milliseconds since the Unix epoch.
    virtual int64_t wallMs() const = 0;
    // Blocks the calling thread (real) or moves time on (virtual).
    virtual void sleep(uint32_t ms) = 0;
    // True when time only moves on request; the loop then jumps to timers.
    virtual bool isVirtual() const = 0;
    // Moves a virtual clock on to the given monotonic time; real clocks wait.
    virtual void advanceTo(int64_t monotonicMs) = 0;

    // The system tick: a 32-bit millisecond counter that wraps.
    uint32_t tickCount() const { return static_cast<uint32_t>(monotonicMs() + tickOffset_); }
    LocalTime localTime() const;

    // Lets tests start the tick counter just below its wrap.
    void setTickOffset(int64_t offset) { tickOffset_ = offset; }

  private:
    int64_t tickOffset_ = 0;
};

class RealClock final : public Clock {
  public:
    RealClock();
    int64_t monotonicMs() const override;
    int64_t wallMs() const override;
    void sleep(uint32_t ms) override;
    bool isVirtual() const override { return false; }
    void advanceTo(int64_t monotonicMs) override;

  private:
    int64_t startNs_;
};

class VirtualClock final : public Clock {
  public:
    // Starts at the given wall time (default: a fixed Monday morning).
    explicit VirtualClock(int64_t startWallMs = kDefaultStartWallMs);
    int64_t monotonicMs() const override { return nowMs_; }
    int64_t wallMs() const override { return startWallMs_ + nowMs_; }
    void sleep(uint32_t ms) override { nowMs_ += ms; }
    bool isVirtual() const override { return true; }
    void advanceTo(int64_t monotonicMs) override;
    void advance(int64_t ms) { nowMs_ += ms; }

    // 2026-03-02 08:00:00 UTC.
    static constexpr int64_t kDefaultStartWallMs = 1772438400000;

  private:
    int64_t startWallMs_;
    int64_t nowMs_ = 0;
};

}  // namespace qmv::platform
