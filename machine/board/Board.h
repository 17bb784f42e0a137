// The hardware of the simulated PC, built from the description: the port
// space with its device models, PCI configuration space, physical memory,
// model-specific registers and the kernel drivers the system can load.
//
//   [smbus-host]            SMBus host controller (I/O base 0xF040)
//   [sensor-chip]           banked sensor chip on that SMBus (address 0x50)
//   [isa-monitor]           ISA hardware monitor (ports 0x295/0x296)
//   [cpu-temperature-word]  the firmware's CPU temperature word (0x4F0)
//   [memory]                installed memory
#pragma once

#include <map>
#include <memory>
#include <string>

#include "machine/chips/BankedSensorChip.h"
#include "machine/chips/IsaHardwareMonitor.h"
#include "machine/description/MachineDescription.h"
#include "machine/memory/PhysicalMemory.h"
#include "machine/msr/ModelSpecificRegisters.h"
#include "machine/pci/PciConfigSpace.h"
#include "machine/portio/PortIoDriver.h"
#include "machine/ports/PortSpace.h"
#include "machine/smbus/IchSmbusHost.h"
#include "machine/smbus/SmbusBus.h"
#include "machine/timeline/SimulatedTime.h"

namespace qmv::machine {

class Board {
  public:
    // Section names the board reads.
    static const std::vector<std::string> kSections;

    explicit Board(const MachineDescription& description);

    SimulatedTime& time() { return time_; }
    PortSpace& ports() { return ports_; }
    PciConfigSpace& pci() { return pci_; }
    PhysicalMemory& memory() { return *memory_; }
    ModelSpecificRegisters& msrs() { return msrs_; }
    PortIoDriver& portIoDriver() { return *portIoDriver_; }
    // Null when the board has no such device.
    BankedSensorChip* sensorChip() { return sensorChip_.get(); }
    IsaHardwareMonitor* isaMonitor() { return isaMonitor_.get(); }

    // Kernel drivers by image file name, for the service manager.
    std::map<std::string, KernelDriver*> kernelDrivers();

    // Every device on the port space and the board's SMBus back to its
    // power-on state. Memory and the processor's registers keep theirs.
    void reset();

  private:
    void buildSmbus(const DescriptionSection& host, const DescriptionSection* chip);
    void buildIsaMonitor(const DescriptionSection& section);
    void buildCpuTemperatureWord(const DescriptionSection& section);
    void claim(const DescriptionSection& section, uint16_t first, uint32_t count,
               PortDevice& device);

    SimulatedTime time_;
    PortSpace ports_;
    PciConfigSpace pci_;
    std::unique_ptr<PhysicalMemory> memory_;
    ModelSpecificRegisters msrs_;
    SmbusBus smbus_;
    std::unique_ptr<IchSmbusHost> smbusHost_;
    std::unique_ptr<BankedSensorChip> sensorChip_;
    std::unique_ptr<IsaHardwareMonitor> isaMonitor_;
    std::unique_ptr<PortIoDriver> portIoDriver_;
};

}  // namespace qmv::machine
