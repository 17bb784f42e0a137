#include "machine/chipsets/BitBangPorts.h"

namespace qmv::machine {

namespace {

namespace lpt {
constexpr uint16_t kData = 0;
constexpr uint16_t kStatus = 1;
constexpr uint16_t kControl = 2;
constexpr uint8_t kDataLine = 0x01;
constexpr uint8_t kStrobe = 0x01;
constexpr uint8_t kInputMode = 0x20;
// Busy released, no error, selected, no paper fault: an idle printer port.
constexpr uint8_t kIdleStatus = 0x78;
}  // namespace lpt

namespace gpio {
constexpr uint32_t kDataOut = 0x00000001;
constexpr uint32_t kClockOut = 0x00000002;
constexpr uint32_t kDataIn = 0x00000100;
constexpr uint32_t kClockIn = 0x00000200;
constexpr uint32_t kDataEnable = 0x00010000;
constexpr uint32_t kClockEnable = 0x00020000;
constexpr uint16_t kIndex = 0;
constexpr uint16_t kData = 4;
}  // namespace gpio

// Open-drain: a line is low only while its output is enabled and set low.
bool released(uint32_t value, uint32_t enable, uint32_t out) {
    return (value & enable) == 0 || (value & out) != 0;
}

}  // namespace

// ---- parallel port ------------------------------------------------------------

uint8_t ParallelPortModel::readPort(uint16_t port) {
    switch (port - base_) {
        case lpt::kData: {
            // The pins: the latch while driving (floating high as inputs),
            // with the data line as the bus holds it.
            const uint8_t pins = (control_ & lpt::kInputMode) != 0 ? 0xFF : data_;
            return static_cast<uint8_t>((pins & ~lpt::kDataLine) | (wire_.data() ? 1 : 0));
        }
        case lpt::kStatus:
            return lpt::kIdleStatus;
        case lpt::kControl:
            return control_;
        default:
            return 0xFF;
    }
}

void ParallelPortModel::writePort(uint16_t port, uint8_t value) {
    switch (port - base_) {
        case lpt::kData:
            data_ = value;
            break;
        case lpt::kControl:
            control_ = value;
            break;
        default:
            return;
    }
    drive();
}

void ParallelPortModel::reset() {
    wire_.reset();
    data_ = 0xFF;
    control_ = 0;
}

void ParallelPortModel::drive() {
    const bool clock = (control_ & lpt::kStrobe) == 0;
    const bool data = (control_ & lpt::kInputMode) != 0 || (data_ & lpt::kDataLine) != 0;
    wire_.master(clock, data);
}

// ---- display adapter GPIO -------------------------------------------------------

DisplayGpioModel::DisplayGpioModel(uint16_t base, const std::array<SmbusBus*, 4>& buses)
    : base_(base) {
    for (size_t i = 0; i < wires_.size(); ++i)
        wires_[i] = std::make_unique<TwoWireSlave>(*buses[i]);
}

void DisplayGpioModel::reset() {
    index_ = 0;
    registers_ = {};
    for (auto& wire : wires_) wire->reset();
}

int DisplayGpioModel::gpioOf(uint32_t index) {
    for (size_t i = 0; i < kGpioRegisters.size(); ++i) {
        if (kGpioRegisters[i] == index) return static_cast<int>(i);
    }
    return -1;
}

uint32_t DisplayGpioModel::registerValue(uint32_t index) const {
    const uint32_t value = registers_[(index / 4) % registers_.size()];
    const int g = gpioOf(index);
    if (g < 0) return value;
    const TwoWireSlave& w = *wires_[static_cast<size_t>(g)];
    return (value & ~(gpio::kDataIn | gpio::kClockIn)) | (w.data() ? gpio::kDataIn : 0) |
           (w.clock() ? gpio::kClockIn : 0);
}

uint8_t DisplayGpioModel::readPort(uint16_t port) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    const int shift = 8 * (off % 4);
    if (off / 4 == gpio::kIndex / 4) return static_cast<uint8_t>(index_ >> shift);
    if (off / 4 == gpio::kData / 4) return static_cast<uint8_t>(registerValue(index_) >> shift);
    return 0xFF;
}

void DisplayGpioModel::writePort(uint16_t port, uint8_t value) {
    const uint16_t off = static_cast<uint16_t>(port - base_);
    const int shift = 8 * (off % 4);
    const uint32_t mask = ~(0xFFu << shift);
    const uint32_t bits = static_cast<uint32_t>(value) << shift;
    if (off / 4 == gpio::kIndex / 4) {
        index_ = (index_ & mask) | bits;
        return;
    }
    if (off / 4 != gpio::kData / 4) return;
    uint32_t& reg = registers_[(index_ / 4) % registers_.size()];
    reg = (reg & mask) | bits;
    const int g = gpioOf(index_);
    if (g < 0) return;
    // Each byte lands on the lines as it is written. Dword writes come low
    // byte first, outputs before their enables, so no pin operation passes
    // through a state that would make a false start or stop.
    wires_[static_cast<size_t>(g)]->master(released(reg, gpio::kClockEnable, gpio::kClockOut),
                                           released(reg, gpio::kDataEnable, gpio::kDataOut));
}

}  // namespace qmv::machine
