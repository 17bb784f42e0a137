// The slave side of a two-wire bus driven line by line: follows the clock and
// data lines, recognises start conditions, shifts bytes in on rising clock
// edges and drives acknowledges and read data while the clock is low. Bytes
// reach the chips of an SmbusBus as byte-data transfers: a write message
// (address, register, data) stores the register pointer and writes; a read
// message answers from the pointer a previous write message left, and moves
// it on with every byte sent, until the master leaves a byte unacknowledged.
#pragma once

#include <cstdint>
#include <map>

#include "machine/smbus/SmbusBus.h"

namespace qmv::machine {

class TwoWireSlave {
  public:
    explicit TwoWireSlave(SmbusBus& bus) : bus_(&bus) {}

    // The levels the master leaves on the lines (true: released / high);
    // called after every change the master makes.
    void master(bool clock, bool data);
    // The data line as everybody sees it: low when either side pulls it low.
    bool data() const { return masterData_ && !pullsLow_; }
    bool clock() const { return clock_; }
    // Idle lines, no message under way, every register pointer forgotten.
    void reset() { *this = TwoWireSlave(*bus_); }

  private:
    enum class Phase { Idle, Address, Register, WriteData, ReadData };

    void risingClock();
    void fallingClock();
    // A whole byte received: whether to acknowledge it.
    bool received(uint8_t byte);
    void loadReadByte();

    SmbusBus* bus_;
    bool clock_ = true;
    bool masterData_ = true;
    bool pullsLow_ = false;
    Phase phase_ = Phase::Idle;
    // Clock pulses of the current byte: 0..7 data bits, 8 the acknowledge.
    int bit_ = 0;
    bool inAckSlot_ = false;
    // The byte before the acknowledge slot was the slave's own.
    bool sentByte_ = false;
    bool masterAcked_ = false;
    uint8_t shift_ = 0;
    uint8_t address_ = 0;  // 8-bit form
    std::map<uint8_t, uint8_t> pointer_;
};

}  // namespace qmv::machine
