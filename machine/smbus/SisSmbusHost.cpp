#include "machine/smbus/SisSmbusHost.h"

namespace qmv::machine {

namespace {

namespace sis {
constexpr uint8_t kDone = 0x08;
constexpr uint8_t kDeviceError = 0x02;
constexpr uint8_t kStart = 0x10;
constexpr uint8_t kKill = 0x20;
constexpr uint8_t kWordData = 3;
constexpr uint16_t kData0 = 8;
constexpr uint16_t kData1 = 9;
constexpr uint16_t kDataPort = 0x10;
}  // namespace sis

}  // namespace

uint8_t* SisSmbusHost::dataRegister(uint16_t off) {
    // The 0x0968 variant has one data port taking low, then high byte; its
    // +8 / +9 hold no data.
    if (dataPort_) return off == sis::kDataPort ? &data_[portIndex_++ % 2] : nullptr;
    if (off == sis::kData0) return &data_[0];
    if (off == sis::kData1) return &data_[1];
    return nullptr;
}

uint8_t SisSmbusHost::readPort(uint16_t port) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) return status_;
    if (off == 2) return 0;  // never busy between transfers
    if (uint8_t* data = dataRegister(off)) return *data;
    return regs_[off];
}

void SisSmbusHost::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    if (off == 0) {
        status_ &= static_cast<uint8_t>(~value);
        return;
    }
    if (uint8_t* data = dataRegister(off)) {
        *data = value;
        return;
    }
    regs_[off] = value;
    // A new address starts a new transfer set-up: the data port's byte
    // pointer goes back to the low byte.
    if (off == 4) portIndex_ = 0;
    if (off != 3) return;
    if ((value & sis::kKill) != 0) {
        status_ = 0;
        return;
    }
    if ((value & sis::kStart) == 0) return;
    portIndex_ = 0;
    const uint8_t address = regs_[4];
    const uint8_t command = regs_[5];
    const bool word = (value & 0x07) == sis::kWordData;
    const bool ok = word ? engine_.wordData(address, command, data_[0], data_[1])
                         : engine_.byteData(address, command, data_[0]);
    status_ = ok ? sis::kDone : sis::kDeviceError;
}

}  // namespace qmv::machine
