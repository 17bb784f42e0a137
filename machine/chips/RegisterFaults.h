// Registers a test or a broken board makes read 0xFF, named "BANK:REGISTER"
// in the description ("0:0x06 1:0x1F").
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace qmv::machine {

class RegisterFaults {
  public:
    static constexpr uint8_t kBrokenValue = 0xFF;

    // False with a reason when the text is not a list of BANK:REGISTER.
    bool parse(const std::string& text, std::string& error);
    void breakRegister(uint8_t bank, uint8_t reg) { broken_.insert({bank, reg}); }
    bool broken(uint8_t bank, uint8_t reg) const { return broken_.count({bank, reg}) != 0; }

  private:
    std::set<std::pair<uint8_t, uint8_t>> broken_;
};

}  // namespace qmv::machine
