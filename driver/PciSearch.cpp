// The PCI search by class and vendor, and configuration access by record.
#include "driver/Zendrel.h"

namespace qmv::zendrel::driver {

namespace {

constexpr USHORT kAbsentVendor = 0xFFFF;
// The loop stops below this count, so buses 0 to 254 are searched.
constexpr ULONG kPciBuses = 255;
constexpr ULONG kPciDevices = 32;
constexpr ULONG kPciFunctions = 8;
constexpr ULONG kConfigIds = 0x00;
constexpr ULONG kConfigSubclass = 0x0A;
constexpr ULONG kConfigBaseClass = 0x0B;

// Packs the device into bits 0 to 4 and the function into bits 5 to 7, as the HAL expects: device
// 31, function 3 gives 0x7F. The masks keep an oversized field from spilling into the other.
ULONG SlotOf(const PCI_DEVICE_RECORD& r) {
    return static_cast<ULONG>((r.Device & 0x1F) | (r.Function & 0x7) << 5);
}
}  // namespace

ULONG ReadConfig32(const PCI_DEVICE_RECORD& r, ULONG offset) {
    // The HAL's byte count is not checked; a read that stores nothing returns this zero.
    ULONG value = 0;
    HalGetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
    return value;
}

void WriteConfig32(const PCI_DEVICE_RECORD& r, ULONG offset, ULONG value) {
    HalSetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
}

UCHAR ReadConfig8(const PCI_DEVICE_RECORD& r, ULONG offset) {
    UCHAR value = 0;
    HalGetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
    return value;
}

void WriteConfig8(const PCI_DEVICE_RECORD& r, ULONG offset, UCHAR value) {
    HalSetBusDataByOffset(PCIConfiguration, r.Bus, SlotOf(r), &value, offset, sizeof value);
}

// Takes the first match in bus, device, function order. The class is compared before the IDs are
// read. A miss zeroes only the location and leaves VendorId and DeviceId as they were.
bool FindPciFunction(PciClass c, ULONG busType, PCI_DEVICE_RECORD* r) {
    const USHORT wanted = VendorOfBusType(busType);
    for (ULONG bus = 0; bus < kPciBuses; ++bus) {
        for (ULONG dev = 0; dev < kPciDevices; ++dev) {
            for (ULONG fn = 0; fn < kPciFunctions; ++fn) {
                const ULONG slot = dev | fn << 5;
                UCHAR sub = 0;
                UCHAR base = 0;
                HalGetBusDataByOffset(PCIConfiguration, bus, slot, &sub, kConfigSubclass, 1);
                HalGetBusDataByOffset(PCIConfiguration, bus, slot, &base, kConfigBaseClass, 1);
                if (base != c.base || sub != c.sub) continue;
                // Starts as absent, so a read that stores nothing is skipped.
                ULONG ids = kAbsentVendor;
                HalGetBusDataByOffset(PCIConfiguration, bus, slot, &ids, kConfigIds, sizeof ids);
                const auto vendor = static_cast<USHORT>(ids);
                if (vendor == kAbsentVendor || vendor != wanted) continue;
                r->VendorId = vendor;
                // The vendor is the low half and the device the high half: 0x24C38086 splits into
                // 0x8086 and 0x24C3.
                r->DeviceId = static_cast<USHORT>(ids >> 16);
                r->Bus = static_cast<UCHAR>(bus);
                r->Device = static_cast<UCHAR>(dev);
                r->Function = static_cast<UCHAR>(fn);
                return true;
            }
        }
    }
    r->Bus = 0;
    r->Device = 0;
    r->Function = 0;
    return false;
}

// Emptying the record first means a miss cannot leave IDs from an earlier search, which callers
// compare afterwards.
bool FindPciFunctionAfresh(PciClass c, ULONG busType, PCI_DEVICE_RECORD* r) {
    *r = PCI_DEVICE_RECORD{};
    return FindPciFunction(c, busType, r);
}

}  // namespace qmv::zendrel::driver
