// A bench for the port-I/O primitives and readers: the machine's SMBus host
// model with a chip whose registers the test sets, the ISA monitor model,
// physical memory, and port access that counts what the program did.
#pragma once

#include <map>
#include <utility>

#include "machine/chips/IsaHardwareMonitor.h"
#include "machine/memory/PhysicalMemory.h"
#include "machine/ports/PortSpace.h"
#include "machine/smbus/IchSmbusHost.h"
#include "monitor/hardware/PortAccess.h"
#include "platform/clock/Clock.h"

namespace qmv::monitor::test {

// A banked chip whose registers are whatever the test puts there.
class ScriptedBankedChip final : public machine::SmbusSlave {
  public:
    std::map<std::pair<uint8_t, uint8_t>, uint8_t> registers;  // (bank, register)
    uint8_t bank = 0;

    bool writeByteData(uint8_t command, uint8_t data) override {
        if (command == 0x00) bank = data;
        return true;
    }
    bool readByteData(uint8_t command, uint8_t& data) override {
        const auto it = registers.find({bank, command});
        data = it == registers.end() ? 0x00 : it->second;
        return true;
    }
    void reset() override { bank = 0; }
};

class CountingPorts final : public PortAccess {
  public:
    CountingPorts(machine::PortSpace& ports, machine::PhysicalMemory& memory)
        : ports_(ports), memory_(memory) {}

    uint8_t in(uint16_t port) override { return ports_.read(port); }
    void out(uint16_t port, uint8_t value) override {
        ++writes[{port, value}];
        ports_.write(port, value);
    }
    bool physLong(uint32_t address, uint32_t& value) override {
        return memory_.readWord(address, value);
    }
    int writesOf(uint16_t port, uint8_t value) const {
        const auto it = writes.find({port, value});
        return it == writes.end() ? 0 : it->second;
    }

    std::map<std::pair<uint16_t, uint8_t>, int> writes;

  private:
    machine::PortSpace& ports_;
    machine::PhysicalMemory& memory_;
};

// The faults of the rig's SMBus host.
struct HostFaults {
    bool stuckBusy = false;
    bool echoMismatch = false;
};

struct HardwareRig {
    explicit HardwareRig(HostFaults faults = {}, machine::IsaMonitorInputs isaInputs = {},
                         bool chipPresent = true)
        : host(0xF040, bus, {2, faults.stuckBusy, faults.echoMismatch}),
          isa(0x295, time, std::move(isaInputs), machine::RegisterFaults{}) {
        ports.attach(0xF040, 0x20, host);
        ports.attach(0x295, 2, isa);
        if (chipPresent) bus.attach(0x50, chip);
    }

    platform::VirtualClock clock;
    machine::SimulatedTime time;
    machine::PortSpace ports;
    machine::SmbusBus bus;
    machine::IchSmbusHost host;
    ScriptedBankedChip chip;
    machine::IsaHardwareMonitor isa;
    machine::PhysicalMemory memory;
    CountingPorts access{ports, memory};
};

}  // namespace qmv::monitor::test
