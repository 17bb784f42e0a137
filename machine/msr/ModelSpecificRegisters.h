// The processor's model-specific registers: the ones the board defines read
// and write; any other number faults, which the caller sees as false.
#pragma once

#include <cstdint>
#include <map>

namespace qmv::machine {

class ModelSpecificRegisters {
  public:
    void define(uint32_t number, uint64_t value) { registers_[number] = value; }
    bool read(uint32_t number, uint64_t& value) const {
        const auto it = registers_.find(number);
        if (it == registers_.end()) return false;
        value = it->second;
        return true;
    }
    bool write(uint32_t number, uint64_t value) {
        const auto it = registers_.find(number);
        if (it == registers_.end()) return false;
        it->second = value;
        return true;
    }

  private:
    std::map<uint32_t, uint64_t> registers_;
};

}  // namespace qmv::machine
