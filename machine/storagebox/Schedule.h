// A value that changes at moments of virtual time, written "SECONDS:VALUE
// SECONDS:VALUE ..." with the moments in rising order from 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/description/MachineDescription.h"

namespace qmv::machine {

class Schedule {
  public:
    Schedule() = default;
    explicit Schedule(std::string constant) { changes_.push_back({0, std::move(constant)}); }
    // The entry's value; refuses a malformed one with the entry's line.
    static Schedule parse(const DescriptionSection& section, const std::string& key,
                          const std::string& fallback);

    const std::string& at(int64_t ms) const;
    bool empty() const { return changes_.empty(); }

  private:
    std::vector<std::pair<int64_t, std::string>> changes_;
};

}  // namespace qmv::machine
