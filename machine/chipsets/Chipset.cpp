/*
 * Builds one simulated chipset from its description: PCI functions that advertise port bases, port
 * devices that answer there, and sensor chips on the buses behind them. The constructor does all
 * the work in a fixed order, because each step leaves members the next one reads: the topology
 * step settles the family and base addresses, the host step puts devices at them, and the chip
 * step checks which buses exist. The SMBus members link the two ends, since a host or line-driven
 * port and the chips share the same bus object. Problems in the description are reported through
 * the section's fail.
 */
#include "machine/chipsets/Chipset.h"

#include <algorithm>
#include <cstdio>

#include "machine/chipsets/BitBangPorts.h"
#include "machine/smbus/AliSmbusHost.h"
#include "machine/smbus/AmdSmbusHost.h"
#include "machine/smbus/IchSmbusHost.h"
#include "machine/smbus/NvidiaSmbusHost.h"
#include "machine/smbus/SchSmbusHost.h"
#include "machine/smbus/SisSmbusHost.h"
#include "machine/timeline/DescribedTimeline.h"

namespace qmv::machine {

namespace {

// Class codes at configuration offsets 0x0A (subclass) and 0x0B (base class).
struct ClassCode {
    uint8_t base;
    uint8_t sub;
};
constexpr ClassCode kPciBridge{0x06, 0x04};
constexpr ClassCode kIsaBridge{0x06, 0x01};
constexpr ClassCode kSmbus{0x0C, 0x05};

// Where each family's functions sit and what they are called.
struct FamilyTopology {
    const char* name;
    ChipsetFamily family;
    uint16_t vendor;
    uint16_t bridge;
    uint16_t isa;
    uint16_t smbus;  // 0: the host lives in the ISA bridge
    uint16_t base;
};

// The row order matters: buildTopology offers the names in this order and uses the chosen index to
// pick the row. The last column is the SMBus base used when the description gives none.
constexpr FamilyTopology kFamilies[] = {
    {"intel-ich", ChipsetFamily::IntelIch, 0x8086, 0x244E, 0x2440, 0x2443, 0x0400},
    {"intel-sch", ChipsetFamily::IntelSch, 0x8086, 0x8110, 0x8119, 0, 0x0500},
    {"nvidia", ChipsetFamily::Nvidia, 0x10DE, 0x005E, 0x0050, 0x0052, 0x4C00},
    {"via", ChipsetFamily::Via, 0x1106, 0xB198, 0x3227, 0, 0x0E00},
    {"ati", ChipsetFamily::Ati, 0x1002, 0x4384, 0x4383, 0x4385, 0x0B00},
    {"sis", ChipsetFamily::Sis, 0x1039, 0x0001, 0x0008, 0x0016, 0x0C00},
    {"ali", ChipsetFamily::Ali, 0x10B9, 0x5247, 0x1533, 0x7101, 0x0D00},
    {"amd", ChipsetFamily::Amd, 0x1022, 0x2080, 0x2090, 0, 0x6000},
};

// These slots are the same for every family; the SMBus controller is function 3 of the ISA
// bridge's device.
constexpr PciFunctionAddress kBridgeAt{0, 0x1E, 0};
constexpr PciFunctionAddress kIsaAt{0, 0x1F, 0};
constexpr PciFunctionAddress kSmbusAt{0, 0x1F, 3};
constexpr uint8_t kSisDataPortDevice = 0x68;  // low byte of 0x0968
// The display adapter sits on the bus behind the PCI-to-PCI bridge.
constexpr PciFunctionAddress kDisplayAt{1, 0, 0};
constexpr ClassCode kVgaDisplay{0x03, 0x00};
constexpr uint16_t kAtiVendor = 0x1002;
constexpr uint16_t kDisplayWindow = 0xD000;
constexpr uint16_t kDisplayDevice = 0x5E4B;

// The position of a name selects the bus in buildChip: 0 is the chipset, 1 the parallel port, and
// from 2 on the index less 2 picks the GPIO bus. "gpio-68" is 4, hence gpioBuses_[2], so a
// reordering here would move chips to other buses.
const std::vector<std::string> kChipBuses = {"chipset", "parallel-port", "gpio-60",
                                             "gpio-64", "gpio-68",       "gpio-6c"};

// Writes the low byte at the lowest offset, as PCI configuration space is little-endian:
// 0x244E8086 at offset 0 is stored as 86 80 4E 24.
void put32(PciConfigSpace& pci, PciFunctionAddress at, uint8_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        pci.write8(at, static_cast<uint8_t>(offset + i), static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The function is added before its registers are written. Vendor and device share the first dword,
// the device in the upper half: vendor 0x8086 with device 0x244E gives 0x244E8086.
void addFunction(PciConfigSpace& pci, PciFunctionAddress at, uint16_t vendor, uint16_t device,
                 ClassCode c) {
    pci.add(at);
    put32(pci, at, 0, static_cast<uint32_t>(vendor) | static_cast<uint32_t>(device) << 16);
    pci.write8(at, 0x0A, c.sub);
    pci.write8(at, 0x0B, c.base);
}

// The NVIDIA auxiliary window: 32-bit registers kept as bytes.
class AuxWindow final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x100;
    explicit AuxWindow(uint16_t base) : base_(base) {}
    uint8_t readPort(uint16_t port) override { return bytes_[(port - base_) % kSpan]; }
    void writePort(uint16_t port, uint8_t value) override {
        // Bytes are stored as written, so a 32-bit access works as four byte accesses. The modulo
        // keeps the index inside the array.
        bytes_[(port - base_) % kSpan] = value;
    }
    void reset() override { bytes_ = {}; }

  private:
    uint16_t base_;
    std::array<uint8_t, kSpan> bytes_{};
};

}  // namespace

const std::vector<std::string> Chipset::kSections = {"chipset", "parallel-port", "display-adapter",
                                                     "driver-chip"};

Chipset::~Chipset() = default;

Chipset::Chipset(const MachineDescription& d, PortSpace& ports, PciConfigSpace& pci,
                 ModelSpecificRegisters& msrs, const SimulatedTime& time) {
    const auto all = d.all("chipset");
    if (all.size() > 1) all[1]->fail("given twice");
    const DescriptionSection* s = d.section("chipset");
    // Runs whether or not there is a [chipset], so a description can have just a parallel port or
    // display adapter with chips on it.
    buildBitBangBuses(d, ports, pci);
    if (s != nullptr) {
        present_ = true;
        s->allowOnly({"family", "smbus-base", "isa-bridge", "smbus-device", "second-channel-base",
                      "aux-base", "host-hangs", "busy-polls", "stuck-busy", "echo-mismatch"});
        // Must come before buildHost, which takes family_, base_, secondBase_ and aux_ from it.
        buildTopology(*s, pci, msrs);
        buildHost(*s, ports);
    }
    // Chips come last because buildChip tests present_, parallelBase_ and displayPresent_, which
    // the steps above set.
    for (const auto* c : d.all("driver-chip")) buildChip(*c, time);
    // Non-zero only for the hosts whose whole span is steady; the other families mark their own,
    // sometimes partial, ranges in buildHost.
    if (steadySpan_ != 0) ports.markSteady(base_, steadySpan_);
}

void Chipset::reset() {
    channel1_.reset();
    channel2_.reset();
    parallelBus_.reset();
    for (auto& bus : gpioBuses_) bus.reset();
}

// Publishes the SMBus base where each family keeps it, which differs in function, offset and
// encoding. The description can override the IDs and base of the family's row, and some of the
// cases below depend on the overridden ID.
void Chipset::buildTopology(const DescriptionSection& s, PciConfigSpace& pci,
                            ModelSpecificRegisters& msrs) {
    std::vector<std::string> names;
    for (const auto& f : kFamilies) names.emplace_back(f.name);
    const FamilyTopology& f = kFamilies[s.choice("family", names, 0)];
    family_ = f.family;
    base_ = static_cast<uint16_t>(s.integer("smbus-base", f.base, 0x100, 0xFF00));
    const auto isa = static_cast<uint16_t>(s.integer("isa-bridge", f.isa, 0, 0xFFFE));
    const auto smbus = static_cast<uint16_t>(s.integer("smbus-device", f.smbus, 0, 0xFFFE));

    addFunction(pci, kBridgeAt, f.vendor, f.bridge, kPciBridge);
    addFunction(pci, kIsaAt, f.vendor, isa, kIsaBridge);
    // A device ID of 0 leaves the SMBus function out. VIA then keeps its base in the ISA bridge,
    // as its row does by default.
    const bool smbusFunction = smbus != 0;
    if (smbusFunction) addFunction(pci, kSmbusAt, f.vendor, smbus, kSmbus);

    // I/O BARs read with bit 0 set.
    const uint32_t io = static_cast<uint32_t>(base_) | 1u;
    switch (family_) {
        case ChipsetFamily::IntelIch:
            put32(pci, kSmbusAt, 0x20, io);
            break;
        case ChipsetFamily::IntelSch:
            put32(pci, kIsaAt, 0x40, base_);  // enable bit 31 clear until the driver sets it
            break;
        case ChipsetFamily::Nvidia: {
            // Without a key the second channel sits 0x40 above the first: base 0x4C00 gives
            // 0x4C40.
            secondBase_ = static_cast<uint16_t>(
                s.integer("second-channel-base", base_ + 0x40, 0x100, 0xFF00));
            // The device ID decides which pair of registers holds the two bases. The default
            // 0x0052 is below 0x026F, so 0x4C01 goes to 0x50 and 0x4C41 to 0x54.
            const bool old = smbus < 0x026F;
            put32(pci, kSmbusAt, old ? 0x50 : 0x20, io);
            put32(pci, kSmbusAt, old ? 0x54 : 0x24, static_cast<uint32_t>(secondBase_) | 1u);
            if (const auto* e = s.find("aux-base")) {
                const auto aux = static_cast<uint16_t>(s.integer("aux-base", 0, 0x100, 0xFF00));
                if ((aux & 0xFF) != 0)
                    s.fail(*e, "the auxiliary window starts on a 256-port boundary");
                put32(pci, kIsaAt, 0x68, static_cast<uint32_t>(aux) | 1u);
                // Only created here; buildHost attaches it to the port space once the two hosts
                // have their ports.
                aux_ = std::make_unique<AuxWindow>(aux);
            }
            break;
        }
        case ChipsetFamily::Via:
            if (smbusFunction)
                put32(pci, kSmbusAt, 0xD0, io);
            else
                put32(pci, kIsaAt, 0xD0, io);
            break;
        case ChipsetFamily::Ati:
            put32(pci, kSmbusAt, 0x90, base_);
            break;
        case ChipsetFamily::Sis:
            // The ISA bridge ID selects one of three layouts. For these two IDs the register holds
            // just the 256-port window and the host's offset in it is fixed by the ID: with
            // 0x0964, base 0x0CE0 passes the check and 0x0C00 is stored. The family's default base
            // 0x0C00 does not fit here, so smbus-base has to be given.
            if (isa == 0x0964 || isa == 0x0965) {
                const uint16_t low = isa == 0x0964 ? 0xE0 : 0xD0;
                if ((base_ & 0xFF) != low)
                    s.fail("this ISA bridge puts the host at a window + " + std::to_string(low));
                put32(pci, kIsaAt, 0x74, base_ & 0xFF00u);
            } else if (isa == 0x0968) {
                // Here the host starts the window itself, so the default base 0x0C00 is accepted
                // and stored unchanged.
                if ((base_ & 0xFF) != 0)
                    s.fail("this ISA bridge puts the host on a 256-port boundary");
                put32(pci, kIsaAt, 0x9A, base_ & 0xFF00u);
            } else {
                put32(pci, kSmbusAt, 0x20, io);
            }
            break;
        case ChipsetFamily::Ali:
            // The register holds the base shifted up by four bits: 0x0D00 is stored as 0xD000.
            put32(pci, kSmbusAt, 0x80, static_cast<uint32_t>(base_) << 4);
            break;
        case ChipsetFamily::Amd:
            // This family publishes its base in a model-specific register, in the low 16 bits:
            // base 0x6000 gives 0x0000F00100006000.
            msrs.define(kAmdSmbusMsr, 0x0000F00100000000ull | base_);
            break;
    }
}

// Creates the host model for the family and marks the ports whose reads have no side effects. A
// range must not be marked steady if reading it changes the model's state.
void Chipset::buildHost(const DescriptionSection& s, PortSpace& ports) {
    // The port space gets a reference to the device while hosts_ takes ownership. Moving the
    // unique_ptr does not move the device, so that reference stays valid as long as the chipset
    // lives.
    auto claim = [&](uint16_t at, uint32_t span, std::unique_ptr<PortDevice> device) {
        if (!ports.attach(at, span, *device)) {
            s.fail("SMBus host ports " + std::to_string(at) + ".. overlap another device");
        }
        hosts_.push_back(std::move(device));
    };
    const bool hangs = s.boolean("host-hangs", false);
    switch (family_) {
        // These three families share one host model and differ only in how the topology publishes
        // its base.
        case ChipsetFamily::IntelIch:
        case ChipsetFamily::Via:
        case ChipsetFamily::Ati: {
            const IchHostOptions options = IchSmbusHost::options(s, 0);
            claim(base_, IchSmbusHost::kSpan,
                  std::make_unique<IchSmbusHost>(base_, channel1_, options));
            // A busy phase changes the status as it is read.
            if (options.busyPolls == 0) steadySpan_ = IchSmbusHost::kSpan;
            break;
        }
        case ChipsetFamily::IntelSch:
            claim(base_, SchSmbusHost::kSpan, std::make_unique<SchSmbusHost>(base_, channel1_));
            steadySpan_ = SchSmbusHost::kSpan;
            break;
        case ChipsetFamily::Nvidia:
            claim(base_, NvidiaSmbusHost::kSpan,
                  std::make_unique<NvidiaSmbusHost>(base_, channel1_, hangs));
            // Each channel has its own host and its own bus, so a chip on channel 2 is reached
            // through secondBase_ alone.
            claim(secondBase_, NvidiaSmbusHost::kSpan,
                  std::make_unique<NvidiaSmbusHost>(secondBase_, channel2_, hangs));
            ports.markSteady(base_, NvidiaSmbusHost::kSpan);
            ports.markSteady(secondBase_, NvidiaSmbusHost::kSpan);
            if (aux_) {
                // Reads the key again because aux_ is held as a plain PortDevice, which does not
                // give its base back. The topology step has already checked the alignment.
                const uint16_t aux = static_cast<uint16_t>(s.integer("aux-base", 0, 0x100, 0xFF00));
                if (!ports.attach(aux, AuxWindow::kSpan, *aux_)) s.fail("aux window overlaps");
            }
            break;
        case ChipsetFamily::Sis: {
            const auto isa = static_cast<uint16_t>(s.integer("isa-bridge", 0x0008, 0, 0xFFFE));
            // The expression comes to 0x0968, the same bridge ID that selects the 256-port layout
            // in buildTopology.
            const bool dataPort = isa == (0x0900 | kSisDataPortDevice);
            claim(base_, SisSmbusHost::kSpan,
                  std::make_unique<SisSmbusHost>(base_, channel1_, dataPort));
            // Status, busy and control; a data port read moves its byte pointer.
            ports.markSteady(base_, 4);
            break;
        }
        case ChipsetFamily::Ali:
            claim(base_, AliSmbusHost::kSpan, std::make_unique<AliSmbusHost>(base_, channel1_));
            ports.markSteady(base_, AliSmbusHost::kSpan);
            break;
        case ChipsetFamily::Amd:
            claim(base_, AmdSmbusHost::kSpan, std::make_unique<AmdSmbusHost>(base_, channel1_));
            // Status and control; reading the data register clocks a byte in.
            ports.markSteady(static_cast<uint16_t>(base_ + 1), AmdSmbusHost::kSpan - 1);
            break;
    }
}

void Chipset::buildBitBangBuses(const MachineDescription& d, PortSpace& ports,
                                PciConfigSpace& pci) {
    if (d.all("parallel-port").size() > 1) d.all("parallel-port")[1]->fail("given twice");
    if (d.all("display-adapter").size() > 1) d.all("display-adapter")[1]->fail("given twice");
    if (const DescriptionSection* p = d.section("parallel-port")) {
        p->allowOnly({"base"});
        // The range only bounds the value; the check below narrows it to three addresses, so 0x300
        // passes here and is refused there. Without the section parallelBase_ stays 0, which
        // buildChip takes as no port.
        parallelBase_ = static_cast<uint16_t>(p->integer("base", 0x378, 0x278, 0x3BC));
        // Only where the firmware looks for one.
        if (parallelBase_ != 0x278 && parallelBase_ != 0x378 && parallelBase_ != 0x3BC) {
            // Dereferencing the entry is sound because the default 0x378 passes the check, so a
            // refused value must have come from the description.
            p->fail(*p->find("base"), "a parallel port sits at 0x278, 0x378 or 0x3BC");
        }
        bitBangPorts_.push_back(std::make_unique<ParallelPortModel>(parallelBase_, parallelBus_));
        if (!ports.attach(parallelBase_, ParallelPortModel::kSpan, *bitBangPorts_.back())) {
            p->fail("parallel port ports overlap another device");
        }
    }
    if (const DescriptionSection* a = d.section("display-adapter")) {
        a->allowOnly({"device", "window", "window-register"});
        const auto device = static_cast<uint16_t>(a->integer("device", kDisplayDevice, 0, 0xFFFE));
        const auto window =
            static_cast<uint16_t>(a->integer("window", kDisplayWindow, 0x100, 0xFF00));
        if ((window & 0xFF) != 0)
            a->fail(*a->find("window"), "the window starts on a 256-port boundary");
        // The window's I/O BAR at 0x14, or at 0x20 with 0x14 a memory BAR.
        const bool at20 = a->choice("window-register", {"0x14", "0x20"}, 0) == 1;
        addFunction(pci, kDisplayAt, kAtiVendor, device, kVgaDisplay);
        // Bit 0 marks an I/O BAR, so window 0xD000 is stored as 0xD001. The memory BAR written
        // below for the 0x20 layout has that bit clear, which tells the two apart.
        put32(pci, kDisplayAt, at20 ? 0x20 : 0x14, static_cast<uint32_t>(window) | 1u);
        if (at20) put32(pci, kDisplayAt, 0x14, 0xE8000000u);
        displayPresent_ = true;
        std::array<SmbusBus*, 4> buses{};
        // Same order as DisplayGpioModel::kGpioRegisters and the gpio names in kChipBuses: element
        // 0 is register 0x60, element 3 is 0x6C.
        for (size_t i = 0; i < buses.size(); ++i) buses[i] = &gpioBuses_[i];
        bitBangPorts_.push_back(std::make_unique<DisplayGpioModel>(window, buses));
        if (!ports.attach(window, DisplayGpioModel::kSpan, *bitBangPorts_.back())) {
            a->fail("display adapter window overlaps another device");
        }
    }
}

namespace {

// The readings each chip has registers for; a value given for any other
// would never reach the monitor.
const std::vector<std::string> kReadingKeys = {"local", "cpu",      "sys",     "fan1",
                                               "fan2",  "volt-3.3", "volt-12", "vcore"};

// An identification not listed here delivers nothing, so a section using one may not give any
// reading.
std::vector<std::string> deliveredReadings(uint16_t identification) {
    switch (identification) {
        case driver_chip::kId0410:
            return kReadingKeys;
        case driver_chip::kId0707:
            return {"cpu", "sys"};
        case driver_chip::kId0902:
            return {"cpu", "sys", "fan1"};
        default:
            return {};
    }
}

// Looks only at keys that name readings, so "address" or "bus" pass. With identification 0x0902,
// "fan1" is accepted while "fan2" fails at its own entry.
void refuseUndeliveredReadings(const DescriptionSection& s, uint16_t identification) {
    const auto delivered = deliveredReadings(identification);
    for (const auto& e : s.entries) {
        const bool reading =
            std::find(kReadingKeys.begin(), kReadingKeys.end(), e.key) != kReadingKeys.end();
        if (reading && std::find(delivered.begin(), delivered.end(), e.key) == delivered.end()) {
            // Holds "0x", four hex digits for a 16-bit value and the terminator, seven bytes in
            // all.
            char chip[8];
            std::snprintf(chip, sizeof chip, "0x%04X", identification);
            s.fail(e, std::string("the chip ") + chip + " has no such reading");
        }
    }
}

}  // namespace

void Chipset::buildChip(const DescriptionSection& s, const SimulatedTime& time) {
    s.allowOnly({"identification", "address", "channel", "local", "cpu", "sys", "fan1", "fan2",
                 "volt-3.3", "volt-12", "vcore", "bus"});
    const int on = s.choice("bus", kChipBuses, 0);
    // Each kind of bus needs its section. The bus objects exist as members either way, so without
    // these checks a chip could be attached to a bus that nothing drives.
    if (on == 0 && !present_) s.fail("needs a [chipset] to sit on");
    if (on == 1 && parallelBase_ == 0) s.fail("needs a [parallel-port] to sit on");
    if (on >= 2 && !displayPresent_) s.fail("needs a [display-adapter] to sit on");
    const auto id = static_cast<uint16_t>(s.integer("identification", 0x0410, 0, 0xFFFF));
    refuseUndeliveredReadings(s, id);
    const auto address = static_cast<uint8_t>(s.integer("address", 0x5C, 0, 0xFE));
    // Addresses are in 8-bit form with the read/write bit clear: 0x5C is the 7-bit address 0x2E.
    // The default is even, so an odd value implies the key was given and find has an entry to
    // return.
    if ((address & 1) != 0) s.fail(*s.find("address"), "an SMBus address is even");
    const auto channel = s.integer("channel", 1, 1, 2);
    // Each timeline passes its own current value as the fallback, so a reading left out of the
    // section keeps the default from DriverChipInputs.
    DriverChipInputs in;
    in.localTemperature = describedTimeline(s, "local", in.localTemperature);
    in.cpuTemperature = describedTimeline(s, "cpu", in.cpuTemperature);
    in.sysTemperature = describedTimeline(s, "sys", in.sysTemperature);
    in.fan1Rpm = describedTimeline(s, "fan1", in.fan1Rpm);
    in.fan2Rpm = describedTimeline(s, "fan2", in.fan2Rpm);
    in.volt3_3 = describedTimeline(s, "volt-3.3", in.volt3_3);
    in.volt12 = describedTimeline(s, "volt-12", in.volt12);
    in.vcore = describedTimeline(s, "vcore", in.vcore);
    chips_.push_back(std::make_unique<DriverSensorChip>(time, id, std::move(in)));
    // The channel matters only for a chip on the chipset's bus; for the parallel port and GPIO
    // buses it has no effect.
    SmbusBus& chipsetBus = channel == 2 ? channel2_ : channel1_;
    SmbusBus& bus = on == 0   ? chipsetBus
                    : on == 1 ? parallelBus_
                              : gpioBuses_[static_cast<size_t>(on - 2)];
    // The address has to be free on the chosen bus only, so two chips at 0x5C can coexist on
    // different buses. chips_ owns the chip and the bus is handed a reference to it.
    if (!bus.attach(address, *chips_.back())) s.fail("two chips at one address");
}

}  // namespace qmv::machine
