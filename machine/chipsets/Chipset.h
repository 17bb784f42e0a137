// The chipset of the simulated PC as the bus driver finds it: the PCI
// functions of one family (PCI-to-PCI bridge, ISA bridge, SMBus controller
// with their IDs and the registers host enable and base discovery use), the
// family's SMBus host model on the port space, and the sensor chips on that
// SMBus.
//
//   [chipset]       family = intel-ich | intel-sch | nvidia | via | ati | sis | ali | amd
//                   smbus-base, isa-bridge, smbus-device, second-channel-base,
//                   aux-base, host-hangs
//   [driver-chip]   identification, address, channel, local, cpu, sys, fan1,
//                   fan2, volt-3.3, volt-12, vcore   (may be given more than once)
#pragma once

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

    // False when the description has no [chipset].
    bool present() const { return present_; }
    ChipsetFamily family() const { return family_; }
    uint16_t smbusBase() const { return base_; }
    // The aux window of NVIDIA boards (32-bit registers), null elsewhere.
    PortDevice* auxWindow() { return aux_.get(); }
    const std::vector<std::unique_ptr<DriverSensorChip>>& chips() const { return chips_; }

  private:
    void buildTopology(const DescriptionSection& s, PciConfigSpace& pci,
                       ModelSpecificRegisters& msrs);
    void buildHost(const DescriptionSection& s, PortSpace& ports);
    void buildChip(const DescriptionSection& s, const SimulatedTime& time);

    bool present_ = false;
    ChipsetFamily family_ = ChipsetFamily::IntelIch;
    uint16_t base_ = 0;
    uint16_t secondBase_ = 0;
    SmbusBus channel1_;
    SmbusBus channel2_;
    std::vector<std::unique_ptr<PortDevice>> hosts_;
    std::unique_ptr<PortDevice> aux_;
    std::vector<std::unique_ptr<DriverSensorChip>> chips_;
};

}  // namespace qmv::machine
