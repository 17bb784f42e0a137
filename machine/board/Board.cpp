/*
 * Turns the hardware sections of a description into device models and connects them to one port
 * space, one SMBus and one physical memory. The constructor refuses repeated sections, creates the
 * memory, the port driver and the PCI ports that every board has, and then adds the optional
 * devices whose sections are present. Described port devices go through claim(), which turns a
 * clash of ports into an error on the section. Readings are kept as timelines against the shared
 * time_, so a register's value is worked out when it is read, not when the board is built.
 */
#include "machine/board/Board.h"

#include "machine/chips/ReadingSampler.h"
#include "machine/chips/SensorEncoding.h"
#include "machine/timeline/DescribedTimeline.h"

namespace qmv::machine {

namespace {

constexpr uint16_t kDefaultSmbusBase = 0xF040;
constexpr uint8_t kDefaultSensorAddress = 0x50;
constexpr uint8_t kDefaultBusyPolls = 2;
constexpr uint32_t kIsaPortSpan = 2;
constexpr uint32_t kCpuTemperatureWordAddress = 0x4F0;
constexpr int64_t kDefaultMemoryMiB = 256;
constexpr int64_t kMaxMemoryMiB = 4096;

// The image files of the port-I/O library's kernel driver.
const char* const kPortIoDriverImages[] = {"inpout32.sys", "inpoutx64.sys"};

RegisterFaults registerFaults(const DescriptionSection& s) {
    RegisterFaults faults;
    if (const DescriptionEntry* e = s.find("broken-registers")) {
        std::string error;
        if (!faults.parse(e->value, error)) s.fail(*e, error);
    }
    return faults;
}

uint16_t port(const DescriptionSection& s, const std::string& key, uint16_t fallback) {
    return static_cast<uint16_t>(s.integer(key, fallback, 0, 0xFFFF));
}

}  // namespace

const std::vector<std::string> Board::kSections = {"smbus-host", "sensor-chip", "isa-monitor",
                                                   "cpu-temperature-word", "memory"};

Board::Board(const MachineDescription& d) {
    for (const auto& name : kSections) {
        const auto all = d.all(name);
        // Reported on the second occurrence, the one that is too many; the code below then deals
        // with at most one section of each name.
        if (all.size() > 1) all[1]->fail("given twice");
    }
    uint64_t memoryMiB = kDefaultMemoryMiB;
    if (const auto* s = d.section("memory")) {
        s->allowOnly({"size-mib"});
        memoryMiB =
            static_cast<uint64_t>(s->integer("size-mib", kDefaultMemoryMiB, 1, kMaxMemoryMiB));
    }
    // Kept in 64 bits because the largest size, 4096 MiB, is 4096 << 20 = 0x100000000 bytes, one
    // more than 32 bits can count up to.
    memory_ = std::make_unique<PhysicalMemory>(memoryMiB << 20);
    portIoDriver_ = std::make_unique<PortIoDriver>(ports_, *memory_);
    // The PCI ports are taken before any described device, so a base that overlaps them is refused
    // in claim().
    ports_.attach(pci::kAddressPort, pci::kPortSpan, pci_);

    const auto* host = d.section("smbus-host");
    const auto* chip = d.section("sensor-chip");
    if (chip != nullptr && host == nullptr) chip->fail("needs an [smbus-host] to sit on");
    if (host != nullptr) buildSmbus(*host, chip);
    if (const auto* s = d.section("isa-monitor")) buildIsaMonitor(*s);
    if (const auto* s = d.section("cpu-temperature-word")) buildCpuTemperatureWord(*s);
}

void Board::claim(const DescriptionSection& section, uint16_t first, uint32_t count,
                  PortDevice& device) {
    if (!ports_.attach(first, count, device)) {
        // Port numbers appear in decimal: two ports from 0x295 read as "ports 661..662".
        section.fail("ports " + std::to_string(first) + ".." + std::to_string(first + count - 1) +
                     " overlap another device or leave the port space");
    }
}

void Board::buildSmbus(const DescriptionSection& s, const DescriptionSection* chip) {
    s.allowOnly({"base", "busy-polls", "stuck-busy", "echo-mismatch"});
    const uint16_t base = port(s, "base", kDefaultSmbusBase);
    smbusHost_ =
        std::make_unique<IchSmbusHost>(base, smbus_, IchSmbusHost::options(s, kDefaultBusyPolls));
    claim(s, base, IchSmbusHost::kBoardSpan, *smbusHost_);
    // A host without a sensor chip is a valid board; its bus gets no chip here and sensorChip()
    // returns null.
    if (chip == nullptr) return;

    const auto& c = *chip;
    c.allowOnly({"address", "cpu-temperature", "sys-temperature", "fan1", "fan2", "volt-3.3",
                 "vcore", "volt-12", "cpu-diode", "broken-registers"});
    BankedSensorInputs in;
    in.cpuTemperature = describedTimeline(c, "cpu-temperature", in.cpuTemperature);
    in.sysTemperature = describedTimeline(c, "sys-temperature", in.sysTemperature);
    in.fan1Rpm = describedTimeline(c, "fan1", in.fan1Rpm);
    in.fan2Rpm = describedTimeline(c, "fan2", in.fan2Rpm);
    in.volt3_3 = describedTimeline(c, "volt-3.3", in.volt3_3);
    in.vcore = describedTimeline(c, "vcore", in.vcore);
    in.volt12 = describedTimeline(c, "volt-12", in.volt12);
    in.cpuDiode = c.boolean("cpu-diode", true);
    const auto address = static_cast<uint8_t>(c.integer("address", kDefaultSensorAddress, 0, 0xFE));
    // Only a written entry can be odd, as the default 0x50 is even, so find() has an entry to
    // return.
    if ((address & 1) != 0) c.fail(*c.find("address"), "an SMBus address is even");
    sensorChip_ = std::make_unique<BankedSensorChip>(time_, std::move(in), registerFaults(c));
    smbus_.attach(address, *sensorChip_);
}

void Board::buildIsaMonitor(const DescriptionSection& s) {
    s.allowOnly({"index-port", "sys-temperature", "vcore", "volt-12", "volt-5", "volt-3.3",
                 "bank-select", "identification", "broken-registers"});
    IsaMonitorInputs in;
    in.sysTemperature = describedTimeline(s, "sys-temperature", in.sysTemperature);
    in.vcore = describedTimeline(s, "vcore", in.vcore);
    in.volt12 = describedTimeline(s, "volt-12", in.volt12);
    in.volt5 = describedTimeline(s, "volt-5", in.volt5);
    in.volt3_3 = describedTimeline(s, "volt-3.3", in.volt3_3);
    // Becomes the monitor's power-on value, which its reset() restores.
    in.bankSelect = static_cast<uint8_t>(s.integer("bank-select", in.bankSelect, 0, 0xFF));
    in.identification =
        static_cast<uint8_t>(s.integer("identification", in.identification, 0, 0xFF));
    const uint16_t index = port(s, "index-port", isa_monitor::kDefaultIndexPort);
    isaMonitor_ =
        std::make_unique<IsaHardwareMonitor>(index, time_, std::move(in), registerFaults(s));
    claim(s, index, kIsaPortSpan, *isaMonitor_);
}

void Board::buildCpuTemperatureWord(const DescriptionSection& s) {
    s.allowOnly({"address", "celsius", "upper-bits"});
    const auto address =
        static_cast<uint32_t>(s.integer("address", kCpuTemperatureWordAddress, 0, 0xFFFFFFFC));
    const Timeline celsius = describedTimeline(s, "celsius", Timeline::constant(45));
    // At most 24 bits, so the shift by 8 below drops none of them: 0x000012 ends up as 0x12 in
    // bits 8 to 15, with the temperature in the low byte.
    const auto upper = static_cast<uint32_t>(s.integer("upper-bits", 0, 0, 0xFFFFFF));
    // Time is read inside the function, so the word follows the clock. The locals are copied in,
    // but time_ is reached through this, so the Board must stay at the same address while the
    // mapping is in use.
    const bool mapped = memory_->mapWord(address, [this, celsius, upper] {
        ReadingSampler sample(time_.nowMs());
        return (upper << 8) | sample.registerValue(encoding::celsius(sample(celsius)));
    });
    if (!mapped) {
        const std::string what = "not an aligned address of installed memory";
        if (const auto* e = s.find("address")) s.fail(*e, what);
        s.fail(what);
    }
}

void Board::reset() {
    ports_.reset();
    smbus_.reset();
}

std::map<std::string, KernelDriver*> Board::kernelDrivers() {
    std::map<std::string, KernelDriver*> drivers;
    // Both image names lead to one driver object, which the Board keeps owning; the pointers must
    // not be used after the Board is gone.
    for (const char* image : kPortIoDriverImages) drivers[image] = portIoDriver_.get();
    return drivers;
}

}  // namespace qmv::machine
