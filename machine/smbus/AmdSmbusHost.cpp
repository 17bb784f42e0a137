/*
 * Models a two-wire controller as a state machine driven by the program's port accesses. A start
 * expects an address, whose read bit leads either to Reading or through Command to Writing; a stop
 * or an absent slave returns to Idle. The index counts data bytes from the command, so consecutive
 * accesses walk through consecutive slave registers.
 */
#include "machine/smbus/AmdSmbusHost.h"

namespace qmv::machine {

namespace {

namespace amd {
constexpr uint8_t kSent = 0x01;
constexpr uint8_t kMaster = 0x02;
constexpr uint8_t kNack = 0x10;
constexpr uint8_t kDataReady = 0x40;
constexpr uint8_t kClearable = 0x38;
constexpr uint8_t kStart = 0x01;
constexpr uint8_t kStop = 0x02;
}  // namespace amd

}  // namespace

uint8_t AmdSmbusHost::readPort(uint16_t port) {
    switch (port - base_) {
        case 0: {
            uint8_t value = 0xFF;
            if (phase_ == Phase::Reading) {
                // Reading the data port has a side effect: it moves on to the next slave register.
                engine_.readByte(address_, static_cast<uint8_t>(command_ + index_++), value);
            }
            return value;
        }
        case 1:
            return status_;
        case 3:
            return control_;
        default:
            return 0;
    }
}

void AmdSmbusHost::writePort(uint16_t port, uint8_t value) {
    switch (port - base_) {
        case 0:
            if (phase_ == Phase::Address) {
                // The address resets the index but not the command, which lets a read follow a
                // repeated start. Start, 0xA0, 0x10, start, 0xA1 makes the next two data reads
                // fetch registers 0x10 and 0x11.
                address_ = value;
                index_ = 0;
                if (!engine_.present(value)) {
                    status_ = amd::kMaster | amd::kNack;
                    phase_ = Phase::Idle;
                } else if ((value & 1) != 0) {
                    phase_ = Phase::Reading;
                    status_ = amd::kMaster | amd::kDataReady;
                } else {
                    phase_ = Phase::Command;
                    status_ = amd::kMaster | amd::kSent | amd::kDataReady;
                }
            } else if (phase_ == Phase::Command) {
                command_ = value;
                haveCommand_ = true;
                phase_ = Phase::Writing;
                status_ = amd::kMaster | amd::kSent | amd::kDataReady;
            } else if (phase_ == Phase::Writing) {
                const auto reg = static_cast<uint8_t>(command_ + index_++);
                // A refused byte shows as 0x12 in the status, yet the phase stays Writing until a
                // stop or a new start.
                status_ = engine_.writeByte(address_, reg, value)
                              ? amd::kMaster | amd::kSent | amd::kDataReady
                              : amd::kMaster | amd::kNack;
            }
            break;
        case 1:
            // Ones clear bits 3 to 5 and nothing else: writing 0xFF to a status of 0x12 drops the
            // not-acknowledge and leaves 0x02.
            status_ &= static_cast<uint8_t>(~(value & amd::kClearable));
            break;
        case 3:
            control_ = value;
            // Stop is tested first, so a value with both bits set ends the transfer.
            if ((value & amd::kStop) != 0) {
                phase_ = Phase::Idle;
                status_ = 0;
                haveCommand_ = false;
            } else if ((value & amd::kStart) != 0) {
                phase_ = Phase::Address;
                status_ = amd::kMaster | amd::kDataReady;
            }
            break;
        default:
            break;
    }
}

}  // namespace qmv::machine
