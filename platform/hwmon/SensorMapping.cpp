#include "platform/hwmon/SensorMapping.h"

#include <fstream>

#include "platform/system/RunEnvironment.h"

namespace qmv::platform {

namespace {

namespace fs = std::filesystem;

constexpr const char kProgramFolder[] = "qmv-orvesta";
constexpr const char kMappingFileName[] = "sensors.conf";
constexpr const char kNoSource[] = "none";

// The common boards: the CPU driver of Intel, AMD and ARM boards (the
// package sensor, else the first core), the Super-I/O chips of the nct677x /
// nct679x and it87 families with the board wiring most boards use, and the
// ACPI zone and laptop fan drivers. The first source with a value wins.
constexpr std::array<const char*, kMappedReadingCount> kBuiltIn = {
    /* local */ kNoSource,
    /* cpu */
    "hwmon coretemp temp label \"Package id *\" | hwmon coretemp temp label \"Core *\""
    " | hwmon k10temp temp label Tdie | hwmon k10temp temp label Tctl"
    " | hwmon k10temp temp1_input | hwmon zenpower temp label Tdie"
    " | hwmon cpu_thermal temp1_input | thermal x86_pkg_temp | thermal cpu-thermal"
    " | thermal soc-thermal",
    /* system */
    "hwmon nct67[79]* temp label SYSTIN | hwmon it8* temp1_input | hwmon acpitz temp1_input"
    " | thermal acpitz",
    /* fan1 (the CPU fan) */
    "hwmon nct67[79]* fan2_input | hwmon it8* fan1_input | hwmon thinkpad fan1_input"
    " | hwmon dell_smm fan1_input",
    /* fan2 (the system fan) */
    "hwmon nct67[79]* fan1_input | hwmon it8* fan2_input | hwmon dell_smm fan2_input",
    /* 3.3v */ "hwmon nct67[79]* in3_input | hwmon it8* in label +3.3V | hwmon it8* in2_input",
    /* 12v: behind the board's divider, 1:12 on nct boards, 30k/10k on it87 boards */
    "hwmon nct67[79]* in1_input scale 12 | hwmon it8* in4_input scale 4",
    /* vcore */ "hwmon nct67[79]* in0_input | hwmon it8* in0_input",
    /* 5v */ kNoSource,
};

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<size_t> readingIndex(const std::string& name) {
    for (size_t i = 0; i < kMappedReadingNames.size(); ++i) {
        if (kMappedReadingNames[i] == name) return i;
    }
    return std::nullopt;
}

}  // namespace

SensorMapping SensorMapping::builtIn() {
    SensorMapping mapping;
    for (size_t i = 0; i < kBuiltIn.size(); ++i) mapping.sources[i] = kBuiltIn[i];
    return mapping;
}

SensorMapping SensorMapping::forThisComputer() {
    SensorMapping mapping = builtIn();
    mapping.applyFile(siteMappingFile());
    if (const fs::path user = userMappingFile(); !user.empty()) mapping.applyFile(user);
    return mapping;
}

void SensorMapping::applyFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        auto problem = [&](const std::string& what) {
            problems.push_back(file.string() + ":" + std::to_string(number) + ": " + what);
        };
        const size_t equals = text.find('=');
        if (equals == std::string::npos) {
            problem("expected READING = SOURCE");
            continue;
        }
        const std::string name = trimmed(text.substr(0, equals));
        const auto index = readingIndex(name);
        if (!index) {
            problem("no reading '" + name + "'");
            continue;
        }
        const std::string source = trimmed(text.substr(equals + 1));
        std::string error;
        if (!SensorSource::parse("/", source, error)) {
            problem(error);
            continue;
        }
        sources[*index] = source;
    }
}

fs::path siteMappingFile() {
    return fs::path(runvar::siteConfigFolder()) / kProgramFolder / kMappingFileName;
}

fs::path userMappingFile() {
    const std::string folder = runvar::userConfigFolder();
    if (folder.empty()) return {};
    return fs::path(folder) / kProgramFolder / kMappingFileName;
}

MappedSensors::MappedSensors(const SensorMapping& mapping, const fs::path& sysfsRoot) {
    for (size_t i = 0; i < sources_.size(); ++i) {
        std::string error;
        // Texts were checked as they were read; one that still fails is no source.
        if (auto source = SensorSource::parse(sysfsRoot, mapping.sources[i], error)) {
            sources_[i] = std::move(*source);
        }
    }
}

MappedSensors MappedSensors::forThisComputer() {
    return MappedSensors(SensorMapping::forThisComputer(), runvar::sysfsRoot());
}

std::optional<double> MappedSensors::read(MappedReading reading, int64_t nowMs) {
    return sources_[static_cast<size_t>(reading)].read(nowMs);
}

bool thisComputerHasMappedReading() {
    MappedSensors sensors = MappedSensors::forThisComputer();
    for (int i = 0; i < kMappedReadingCount; ++i) {
        if (sensors.read(static_cast<MappedReading>(i), 0)) return true;
    }
    return false;
}

}  // namespace qmv::platform
