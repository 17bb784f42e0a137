// Which of this computer's kernel sensors gives each reading the monitor
// shows: a built-in table for common boards, then the administrator's file
// (/etc/qmv-orvesta/sensors.conf), then the user's own
// ($XDG_CONFIG_HOME/qmv-orvesta/sensors.conf). A file's line
//
//   12v = hwmon it8* in4_input scale 4
//
// replaces that reading's sources (SensorSource.h); "none" drops it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hwmon/SensorSource.h"

namespace qmv::platform {

// The readings in the monitor's item order.
enum class MappedReading : std::uint8_t { Local, Cpu, Sys, Fan1, Fan2, V33, V12, Vcore, V5 };
inline constexpr int kMappedReadingCount = 9;
// Their names in the mapping files.
inline constexpr std::array<std::string_view, kMappedReadingCount> kMappedReadingNames = {
    "local", "cpu", "system", "fan1", "fan2", "3.3v", "12v", "vcore", "5v"};

struct SensorMapping {
    // A source text per reading, in MappedReading order.
    std::array<std::string, kMappedReadingCount> sources;
    // "FILE:LINE: what is wrong", one per line that changed nothing.
    std::vector<std::string> problems;

    static SensorMapping builtIn();
    // Built-in, then the administrator's file, then the user's.
    static SensorMapping forThisComputer();
    // Applies a mapping file's lines; a file that is not there changes nothing.
    void applyFile(const std::filesystem::path& file);
};

// The administrator's and the user's mapping file (the user's is empty when
// neither XDG_CONFIG_HOME nor HOME is set).
std::filesystem::path siteMappingFile();
std::filesystem::path userMappingFile();

// The mapped readings below one sysfs root, each found again when its chip
// comes back.
class MappedSensors {
  public:
    MappedSensors(const SensorMapping& mapping, const std::filesystem::path& sysfsRoot);
    // This computer's mapping below QMV_SYSFS_ROOT.
    static MappedSensors forThisComputer();

    // °C, rpm or volts; nothing when the reading has no value now.
    std::optional<double> read(MappedReading reading, int64_t nowMs);

  private:
    std::array<SensorSource, kMappedReadingCount> sources_;
};

// Whether this computer (QMV_SYSFS_ROOT, the mapping files) offers at least
// one reading the mapping maps: the test for watching this computer rather
// than a simulated board.
bool thisComputerHasMappedReading();

}  // namespace qmv::platform
