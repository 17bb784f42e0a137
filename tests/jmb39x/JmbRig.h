// A simulated PC with a system disk on PhysicalDrive0 and a JMB39X
// controller presenting its drives from PhysicalDrive1 on, disks in a
// temporary folder, on the virtual clock; and the library in front of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jmb39x/JmbControllers.h"
#include "machine/storage/Storage.h"
#include "platform/clock/Clock.h"
#include "platform/devices/Device.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {

// Sectors of a test disk: sparse, 1024 capacity units of 32 MiB.
inline constexpr uint64_t kRigDiskSectors = 0x4000000;

struct JmbRig {
    TempFolder folder;
    platform::VirtualClock clock;
    machine::Storage storage;
    platform::DeviceRegistry devices;
    machine::JmbControllerModel* controller = nullptr;
    std::unique_ptr<jmb39x::JmbControllers> jmb;

    // Disk names "d0".."d4" sit on ports 0..4 when listed in ports.
    explicit JmbRig(std::vector<int> ports = {0, 1}, bool systemDisk = true) {
        storage.setClock(&clock);
        if (systemDisk) {
            disk("system");
            storage.attachDrive(0, "system");
        }
        controller = &storage.addController("box", {}, 1);
        for (int p : ports) controller->attach(p, disk("d" + std::to_string(p)));
        devices.add(storage);
        jmb = std::make_unique<jmb39x::JmbControllers>(devices, clock);
    }

    std::shared_ptr<machine::ImageDisk> disk(const std::string& name,
                                             uint64_t sectors = kRigDiskSectors) {
        if (auto d = storage.disk(name)) return d;
        machine::DriveIdentity id;
        id.model = "QMV DISK " + name;
        id.serial = "SN-" + name;
        id.sectors = sectors;
        return storage.addDisk(name, (folder / (name + ".img")).string(), id);
    }

    int scan() {
        jmb39x::JmbControllerRecord records[jmb39x::kJmbMaxControllers];
        return jmb->scanJmbControllers(records);
    }

    std::unique_ptr<platform::DeviceHandle> open(int drive) {
        return devices.open(platform::physicalDriveName(drive));
    }
};

// Texts of records as strings, up to the first NUL.
template <size_t N>
std::string text(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field, n);
}

// A text as the controller sends it: the two bytes of each pair swapped,
// blank-padded to size.
inline std::string ataText(const std::string& s, size_t size) {
    std::string padded = s;
    padded.resize(size, ' ');
    std::string out(size, ' ');
    for (size_t i = 0; i < size; ++i) out[i ^ 1] = padded[i];
    return out;
}

}  // namespace qmv::test
