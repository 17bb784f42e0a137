// Samples a chip's timelines for one register read. A reading without a
// value (a live sensor that could not be read) makes the register read as a
// broken one, whatever else it carries: every register computed from a
// failed reading answers RegisterFaults::kBrokenValue.
#pragma once

#include <cstdint>

#include "machine/chips/RegisterFaults.h"
#include "machine/timeline/Timeline.h"

namespace qmv::machine {

class ReadingSampler {
  public:
    explicit ReadingSampler(int64_t nowMs) : nowMs_(nowMs) {}

    // The timeline's value now; 0 when it has none (the register is broken anyway).
    double operator()(const Timeline& timeline) {
        const double value = timeline.at(nowMs_);
        if (Timeline::hasValue(value)) return value;
        failed_ = true;
        return 0;
    }

    // The register as computed, or broken when a reading behind it failed.
    uint8_t registerValue(uint8_t computed) const {
        return failed_ ? RegisterFaults::kBrokenValue : computed;
    }

  private:
    int64_t nowMs_;
    bool failed_ = false;
};

}  // namespace qmv::machine
