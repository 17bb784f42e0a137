// The chipset of the simulated PC as the bus driver finds it: the PCI
// functions of one family (PCI-to-PCI bridge, ISA bridge, SMBus controller
// with their IDs and the registers host enable and base discovery use), the
// family's SMBus host model on the port space, and the sensor chips on that
// SMBus.
//
//   [chipset]       family = intel-ich | intel-sch | nvidia | via | ati | sis | ali | amd
//                   smbus-base, isa-bridge, smbus-device, second-channel-base,
//                   aux-base, host-hangs, and for the ICH-style hosts busy-polls,
//                   stuck-busy, echo-mismatch
//   [parallel-port] base                      (the first parallel port)
//   [display-adapter] device, window, window-register = 0x14 | 0x20
//                   (an ATI display adapter with its DDC GPIO registers)
//   [driver-chip]   identification, address, channel, local, cpu, sys, fan1,
//                   fan2, volt-3.3, volt-12, vcore, bus = chipset |
//                   parallel-port | gpio-60 | gpio-64 | gpio-68 | gpio-6c
//                   (may be given more than once)
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "machine/chipsets/DriverSensorChip.h"
#include "machine/description/MachineDescription.h"
#include "machine/msr/ModelSpecificRegisters.h"
#include "machine/pci/PciConfigSpace.h"
#include "machine/ports/PortDevice.h"
#include "machine/ports/PortSpace.h"
#include "machine/smbus/SmbusBus.h"

namespace qmv::machine {

enum class ChipsetFamily { IntelIch, IntelSch, Nvidia, Via, Ati, Sis, Ali, Amd };

class Chipset {
  public:
    static const std::vector<std::string> kSections;
    static constexpr uint32_t kAmdSmbusMsr = 0x5140000B;

    Chipset(const MachineDescription& description, PortSpace& ports, PciConfigSpace& pci,
            ModelSpecificRegisters& msrs, const SimulatedTime& time);
    ~Chipset();

    // The first parallel port's base, 0 without [parallel-port].
    uint16_t parallelPortBase() const { return parallelBase_; }
    // False when the description has no [chipset].
    bool present() const { return present_; }
    ChipsetFamily family() const { return family_; }
    uint16_t smbusBase() const { return base_; }
    const std::vector<std::unique_ptr<DriverSensorChip>>& chips() const { return chips_; }
    // The SMBus of the chipset's host (its first channel), for further slaves.
    SmbusBus& smbus() { return channel1_; }
    // Every slave on the chipset's buses back to its power-on state (the
    // hosts sit on the board's port space, which the board resets).
    void reset();

  private:
    void buildTopology(const DescriptionSection& s, PciConfigSpace& pci,
                       ModelSpecificRegisters& msrs);
    void buildHost(const DescriptionSection& s, PortSpace& ports);
    void buildBitBangBuses(const MachineDescription& d, PortSpace& ports, PciConfigSpace& pci);
    void buildChip(const DescriptionSection& s, const SimulatedTime& time);

    bool present_ = false;
    ChipsetFamily family_ = ChipsetFamily::IntelIch;
    uint16_t base_ = 0;
    uint16_t secondBase_ = 0;
    // The host's span when its reads are plain register reads (values change
    // only through writes), else 0.
    uint32_t steadySpan_ = 0;
    SmbusBus channel1_;
    SmbusBus channel2_;
    std::vector<std::unique_ptr<PortDevice>> hosts_;
    // Two-wire buses driven line by line: the parallel port's, and one per
    // display GPIO register (0x60, 0x64, 0x68, 0x6C).
    uint16_t parallelBase_ = 0;
    SmbusBus parallelBus_;
    std::array<SmbusBus, 4> gpioBuses_;
    bool displayPresent_ = false;
    std::vector<std::unique_ptr<PortDevice>> bitBangPorts_;
    std::unique_ptr<PortDevice> aux_;
    std::vector<std::unique_ptr<DriverSensorChip>> chips_;
};

}  // namespace qmv::machine
