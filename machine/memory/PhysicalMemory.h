// 32-bit physical memory as word reads see it: ordinary RAM below the
// installed size reads zero, and a few words are kept up to date by the
// board (the CPU temperature word the firmware maintains, for example).
// Reads beyond the installed memory fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace qmv::machine {

class PhysicalMemory {
  public:
    static constexpr uint64_t kDefaultSize = 256ull << 20;

    explicit PhysicalMemory(uint64_t size = kDefaultSize) : size_(size) {}

    // A word whose value is computed at each read; address must be aligned.
    bool mapWord(uint32_t address, std::function<uint32_t()> value);
    void writeWord(uint32_t address, uint32_t value);
    // Little-endian, any alignment; false beyond the installed memory.
    bool readWord(uint32_t address, uint32_t& value) const;

  private:
    uint8_t byteAt(uint32_t address) const;

    uint64_t size_;
    std::map<uint32_t, std::function<uint32_t()>> live_;
    std::map<uint32_t, uint32_t> stored_;
};

}  // namespace qmv::machine
