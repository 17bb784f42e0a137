// Cost of one driver-path monitor sample: every reading of a 0x5C board
// (three temperatures, two fans, three voltages) as byte requests through
// the device control path of Zendrel on the simulated Intel ICH-style host.
// The clock is virtual, so the simulated bus time costs nothing here: what
// is measured is the CPU the monitor, the kernel stand-in, the driver and
// the host model spend.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "driver/Zendrel.h"
#include "machine/Machine.h"
#include "monitor/driverpath/DriverSensorPath.h"
#include "monitor/hardware/ChipCodes.h"
#include "monitor/startup/ProcessState.h"

namespace {

using namespace qmv;

constexpr const char* kBoard =
    "[os]\nplatform = nt\nversion = 6.1\narchitecture = x64\n"
    "[chipset]\nfamily = intel-ich\nsmbus-base = 0x0400\n"
    "[driver-chip]\nidentification = 0x0410\naddress = 0x5C\ncpu = sine 47 6 300\n"
    "sys = 37\nlocal = 31\nfan1 = sine 2400 150 90\nfan2 = 1500\nvolt-3.3 = 3.31\n"
    "volt-12 = 12.05\nvcore = 1.2\n";

void DriverPathSampleOf0x5CBoard(benchmark::State& state) {
    platform::VirtualClock clock;
    machine::Machine pc(machine::MachineDescription::parse(kBoard, "bench.conf"));
    pc.attachClock(clock);
    pc.driverKernel().attachClock(clock);
    // The driver runs in-process, entered as the loader enters the image.
    int driverId = 0;
    if (pc.driverKernel().kernel().loadDriver(&zendrel::driver::ImageEntry, "Zendrel", driverId) !=
        zendrel::STATUS_SUCCESS) {
        state.SkipWithError("driver did not load");
        return;
    }
    platform::DeviceRegistry devices;
    devices.add(pc.driverKernel().kernel());
    monitor::DriverChannelSystem system;
    system.services = &pc.services();
    system.devices = &devices;
    // No image to copy: the loaded driver's device is opened directly.
    system.sourceFolder = std::filesystem::temp_directory_path() / "qmv-no-driver-images";
    system.systemDirectory = std::filesystem::temp_directory_path() / "qmv-driver-bench-system";
    monitor::DriverChannel channel(system, monitor::kOsGenerationWindows7, monitor::kOsBitness64);
    if (channel.open() != 0 || !channel.selectBus(zendrel::BUS_INTEL_SMBUS)) {
        state.SkipWithError("driver channel did not open");
        return;
    }
    monitor::DriverSensorReaders readers(channel, monitor::chip::kDriver0410, nullptr);

    const uint64_t portsBefore = pc.driverKernel().kernel().portAccesses();
    int64_t samples = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readers.read(monitor::SensorGroup::Temperatures));
        benchmark::DoNotOptimize(readers.read(monitor::SensorGroup::Fans));
        benchmark::DoNotOptimize(readers.read(monitor::SensorGroup::Voltages));
        ++samples;
    }
    if (samples > 0) {
        state.counters["port_accesses"] = static_cast<double>(
            (pc.driverKernel().kernel().portAccesses() - portsBefore) / samples);
    }
    std::filesystem::remove_all(system.systemDirectory);
}
BENCHMARK(DriverPathSampleOf0x5CBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
