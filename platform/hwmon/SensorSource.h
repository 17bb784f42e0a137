// Where one value of this computer comes from, as written in the sensor
// mapping and in machine descriptions: alternatives joined by "|", the first
// that has a value wins.
//
//   hwmon NAME ATTRIBUTE [scale FACTOR]        hwmon nct67[79]* in1_input scale 12
//   hwmon NAME KIND label LABEL [scale FACTOR] hwmon coretemp temp label "Package id 0"
//   thermal TYPE [scale FACTOR]                thermal x86_pkg_temp
//
// KIND is temp, in or fan; a word with blanks is written in double quotes.
// "none" alone is no source at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/hwmon/KernelSensor.h"

namespace qmv::platform {

class SensorSource {
  public:
    // Null with a reason in error when the text is not a source.
    static std::optional<SensorSource> parse(const std::filesystem::path& sysfsRoot,
                                             const std::string& text, std::string& error);

    // The first alternative's value that can be read now, scaled; nothing
    // when none can. nowMs paces the search for chips that are not there.
    std::optional<double> read(int64_t nowMs);
    bool empty() const { return alternatives_.empty(); }

  private:
    struct Alternative {
        KernelSensor sensor;
        double scale = 1.0;
    };
    static std::optional<Alternative> parseAlternative(const std::filesystem::path& sysfsRoot,
                                                       const std::vector<std::string>& words,
                                                       std::string& error);

    std::vector<Alternative> alternatives_;
};

// Words of a source: blanks separate them, double quotes keep blanks in one.
std::vector<std::string> sourceWords(const std::string& text);

}  // namespace qmv::platform
