// Sensor chips behind the bus driver (codes 0x5C, 0x98, 0x97): detection by
// identification, the register map of each, and the readers the monitor
// cycle calls. Voltages of the 0x98 and 0x97 boards come from the ISA
// monitor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "monitor/driverpath/DriverChannel.h"
#include "monitor/hardware/ChipCapabilities.h"
#include "monitor/hardware/ChipSelection.h"
#include "monitor/hardware/IsaMonitorReaders.h"
#include "monitor/hardware/SensorPath.h"
#include "platform/clock/Clock.h"

namespace qmv::monitor {

inline constexpr uint32_t kDriverDetectLimitMs = 10000;
inline constexpr uint32_t kDriverDetectRetryMs = 1000;
inline constexpr int kNoChipMessage = 4;

// One pass over the candidate addresses 0x5C and 0x98: the chip code, or 0.
// A failed request ends the pass at once.
int detectDriverChip(DriverChannel& channel);

// Repeats detection once a second for up to 10 s; 0 when nothing answered.
int detectDriverChipWithRetry(DriverChannel& channel, platform::Clock& clock);

class DriverSensorReaders final : public SensorPath {
  public:
    // isa may be null: then the voltages the ISA monitor supplies have no source.
    DriverSensorReaders(DriverChannel& channel, int chipCode, IsaMonitorReaders* isa);

    SensorReadings read(SensorGroup group) override;

  private:
    // The register's value, or the reading's previous value when the request fails.
    uint32_t value(uint8_t reg, uint32_t& previous);
    uint32_t fanRpm(uint8_t high, uint8_t low, uint32_t& previousHigh, uint32_t& previousLow);

    DriverChannel& channel_;
    int chipCode_;
    const ChipCapabilities& chip_;
    const DriverRegisterMap& map_;
    IsaMonitorReaders* isa_;
    // Last values per reading, kept across cycles. Until a temperature reads
    // once it holds the chips' failed-read value, so a chip that never
    // answers shows as an error, not as 0 degrees.
    static constexpr uint32_t kNotYetRead = 255;
    uint32_t local_ = kNotYetRead, cpu_ = kNotYetRead, sys_ = kNotYetRead;
    uint32_t fan1High_ = 0, fan1Low_ = 0, fan2High_ = 0, fan2Low_ = 0, v33_ = 0, v12_ = 0,
             vcore_ = 0;
};

// What the driver path needs from the program, and the two hooks it gives
// the port-I/O sensor path.
struct DriverPathContext {
    DriverChannelSystem system;
    platform::Clock* clock = nullptr;
    // Generation and bitness, read when detection runs (start-up sets them first).
    std::function<int()> osGeneration;
    std::function<uint8_t()> osBitness;
    // Language message 4, as ShowMessage shows it.
    std::function<void()> showNoChipMessage;
    // The ISA monitor readers for the 0x98 / 0x97 voltages; may return null.
    std::function<IsaMonitorReaders*()> isaReaders;
};

class DriverSensorPath {
  public:
    explicit DriverSensorPath(DriverPathContext context) : context_(std::move(context)) {}

    // The start-up detection through the driver (steps 3 to 6 of chip
    // selection); false when start-up must end.
    bool detect(int& chipCode);
    DriverChipDetection detection() {
        return [this](int& chipCode) { return detect(chipCode); };
    }
    // The readers for the code detection found; forwards to them.
    std::unique_ptr<SensorPath> readers();

    DriverChannel* channel() { return channel_.get(); }

  private:
    class Forwarder;

    DriverPathContext context_;
    std::unique_ptr<DriverChannel> channel_;
    std::unique_ptr<DriverSensorReaders> readers_;
};

}  // namespace qmv::monitor
