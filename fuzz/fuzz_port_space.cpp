// Random port reads and writes against the default board and the ISA board:
// the device models must survive any sequence. Each access is three bytes:
// an operation byte (bit 0: write; bits 1..3 pick a port near a device) and
// a value byte; the last byte picks time steps for the timelines.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "machine/Machine.h"
#include "platform/clock/Clock.h"

namespace {

const char kBoard[] = R"(
[smbus-host]
base = 0xF040
busy-polls = 3
[sensor-chip]
cpu-temperature = sine 50 30 60 + noise 5 1 + spikes 300 20 2
fan1 = steps 1 0 100 3000 -5
broken-registers = 0:0x06 1:0x1F
[isa-monitor]
volt-12 = ramp -5 50 30
[cpu-temperature-word]
celsius = noise 500 3
)";

constexpr uint16_t kPortBases[] = {0xF040, 0xF048, 0x295, 0x290, 0xCF8, 0xCFC, 0x0000, 0xFFF0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto pc = std::make_unique<qmv::machine::Machine>(
        qmv::machine::MachineDescription::parse(kBoard, "fuzz-board.conf"));
    static qmv::platform::VirtualClock clock;
    pc->attachClock(clock);
    auto& ports = pc->board().ports();
    for (size_t i = 0; i + 2 < size; i += 3) {
        const uint8_t op = data[i];
        const auto port = static_cast<uint16_t>(kPortBases[(op >> 1) & 7] + (data[i + 1] & 0x1F));
        if ((op & 1) != 0) {
            ports.write(port, data[i + 2]);
        } else {
            (void)ports.read(port);
        }
        clock.advance(op >> 4);
    }
    uint32_t word = 0;
    pc->board().memory().readWord(0x4F0, word);
    return 0;
}
