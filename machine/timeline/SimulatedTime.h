// The time the device models see: the program's clock once the program has
// attached it, time zero before that (a machine built only to be inspected).
#pragma once

#include <cstdint>

#include "platform/clock/Clock.h"

namespace qmv::machine {

class SimulatedTime {
  public:
    void attach(const platform::Clock* clock) { clock_ = clock; }
    int64_t nowMs() const { return clock_ != nullptr ? clock_->monotonicMs() : 0; }

  private:
    const platform::Clock* clock_ = nullptr;
};

}  // namespace qmv::machine
