// The running session's own samples, one per monitor cycle, for the stretch
// the data log has not written yet. Bounded: the oldest sample goes when it
// is full, so it costs the same however long nobody looks at the history.
#pragma once

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

#include "monitor/history/LogRow.h"

namespace qmv::monitor::history {

class SessionBuffer {
  public:
    // About thirteen minutes at the default "Detect Time" of 1.5 s: longer
    // than the usual "Record Time", under 100 KB.
    static constexpr std::size_t kDefaultCapacity = 512;

    explicit SessionBuffer(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    void add(LogRow sample);
    // The samples newer than the given moment (the newest log row), oldest first.
    std::vector<LogRow> since(LocalSeconds after) const;
    std::size_t size() const { return samples_.size(); }
    std::size_t capacity() const { return capacity_; }

  private:
    std::size_t capacity_;
    std::deque<LogRow> samples_;
};

// A reading as a label shows it: a number, "Err" or "--"; any other text
// (the design's placeholder) counts as no reading.
Cell cellFromCaption(std::string_view caption);

}  // namespace qmv::monitor::history
