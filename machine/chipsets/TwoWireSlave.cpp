#include "machine/chipsets/TwoWireSlave.h"

namespace qmv::machine {

void TwoWireSlave::master(bool clock, bool data) {
    const bool wasClock = clock_;
    const bool wasData = this->data();
    clock_ = clock;
    masterData_ = data;
    const bool line = this->data();
    if (wasClock && clock) {
        // Data moving while the clock is high: start or stop.
        if (wasData && !line) {
            phase_ = Phase::Address;
            bit_ = 0;
            shift_ = 0;
            inAckSlot_ = false;
            pullsLow_ = false;
        } else if (!wasData && line) {
            phase_ = Phase::Idle;
            pullsLow_ = false;
        }
        return;
    }
    if (!wasClock && clock) risingClock();
    if (wasClock && !clock) fallingClock();
}

void TwoWireSlave::risingClock() {
    if (phase_ == Phase::Idle) return;
    if (inAckSlot_) {
        if (sentByte_) masterAcked_ = !data();
        return;
    }
    if (phase_ != Phase::ReadData) shift_ = static_cast<uint8_t>(shift_ << 1 | (data() ? 1 : 0));
    ++bit_;
}

void TwoWireSlave::fallingClock() {
    if (phase_ == Phase::Idle) return;
    if (!inAckSlot_ && bit_ == 8) {
        // The acknowledge slot begins: answer a received byte, or let the
        // master answer a sent one.
        inAckSlot_ = true;
        sentByte_ = phase_ == Phase::ReadData;
        masterAcked_ = false;
        pullsLow_ = sentByte_ ? false : received(shift_);
        return;
    }
    if (inAckSlot_) {
        inAckSlot_ = false;
        bit_ = 0;
        shift_ = 0;
        pullsLow_ = false;
        if (phase_ == Phase::ReadData) {
            if (sentByte_ && !masterAcked_) {
                phase_ = Phase::Idle;  // the master ends the read
                return;
            }
            loadReadByte();
        }
    }
    // Sending: the next bit goes on the line while the clock is low.
    if (phase_ == Phase::ReadData && bit_ < 8) pullsLow_ = ((shift_ >> (7 - bit_)) & 1) == 0;
}

bool TwoWireSlave::received(uint8_t byte) {
    switch (phase_) {
        case Phase::Address: {
            address_ = static_cast<uint8_t>(byte & 0xFE);
            uint8_t probe = 0;
            // Somebody answers at the address when a read of its pointer goes through.
            if (!bus_->byteData(static_cast<uint8_t>(address_ | 1), pointer_[address_], probe)) {
                phase_ = Phase::Idle;
                return false;
            }
            phase_ = (byte & 1) != 0 ? Phase::ReadData : Phase::Register;
            return true;
        }
        case Phase::Register:
            pointer_[address_] = byte;
            phase_ = Phase::WriteData;
            return true;
        case Phase::WriteData: {
            uint8_t value = byte;
            uint8_t& reg = pointer_[address_];
            const bool ok = bus_->byteData(address_, reg, value);
            ++reg;
            return ok;
        }
        default:
            return false;
    }
}

void TwoWireSlave::loadReadByte() {
    uint8_t& reg = pointer_[address_];
    uint8_t value = 0xFF;
    if (!bus_->byteData(static_cast<uint8_t>(address_ | 1), reg, value)) value = 0xFF;
    ++reg;
    shift_ = value;
}

}  // namespace qmv::machine
