// The storage box's status indicator on the chipset's SMBus: 256 byte
// registers; 0xF8 to 0xFF hold its signature ("QMV1" and four blanks).
// It keeps every write with the moment it arrived, for tests and runs to
// look at, in memory and in a record file of the machine's state folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/description/MachineDescription.h"
#include "machine/smbus/SmbusSlave.h"
#include "machine/timeline/SimulatedTime.h"

namespace qmv::machine {

class StatusIndicator final : public SmbusSlave {
  public:
    static constexpr uint8_t kSignatureRegister = 0xF8;

    struct Write {
        int64_t atMs;
        uint8_t reg;
        uint8_t value;
    };

    StatusIndicator(const SimulatedTime& time, const std::string& signature);

    bool writeByteData(uint8_t command, uint8_t data) override;
    bool readByteData(uint8_t command, uint8_t& data) override;
    // The registers below the signature come up zero; the record of the
    // writes is kept, as the record file is.
    void reset() override;

    uint8_t reg(uint8_t n) const { return registers_[n]; }
    // Each write is also appended to this file as "MS REGISTER VALUE" (empty: none).
    void setRecordFile(std::string path) { recordFile_ = std::move(path); }
    const std::vector<Write>& writes() const { return writes_; }

  private:
    const SimulatedTime& time_;
    std::array<uint8_t, 256> registers_{};
    std::vector<Write> writes_;
    std::string recordFile_;
};

}  // namespace qmv::machine
