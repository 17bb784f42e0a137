/*
 * Reads one temperature, voltage or fan value from sysfs, finding its folder by the name the
 * device reports rather than by its number. The factory functions fix the divisor; read then
 * searches the class folders when none is held, keeps the match open as a descriptor, and reads
 * the attribute relative to it. Searches are spaced by searchDue, so an absent device does not
 * cost a directory scan at every read.
 */
#include "platform/hwmon/KernelSensor.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

namespace qmv::platform {

namespace {

namespace fs = std::filesystem;

// Where each kind of folder lives below the sysfs root, and the file naming it.
struct ClassLayout {
    const char* folder;
    const char* prefix;
    const char* nameFile;
};
constexpr ClassLayout kHwmonLayout{"class/hwmon", "hwmon", "name"};
constexpr ClassLayout kThermalLayout{"class/thermal", "thermal_zone", "type"};
constexpr const char kZoneTemperature[] = "temp";
// Where older kernels keep a chip's name and attributes, below hwmonN.
constexpr const char kOldLayoutFolder[] = "device";
constexpr std::string_view kLabelSuffix = "_label";
constexpr double kMilli = 1000.0;

// The attributes a value may come from, by prefix: tempN_input, inN_input, fanN_input.
struct AttributeUnit {
    const char* prefix;
    double perUnit;
};
// Raw values are thousandths of a degree or volt, divided by 1000; fan speeds are already whole
// revolutions per minute.
constexpr AttributeUnit kAttributeUnits[] = {{"temp", kMilli}, {"in", kMilli}, {"fan", 1.0}};
constexpr std::string_view kInputSuffix = "_input";

// Attribute files are a number and a newline; a longer answer is no value.
constexpr size_t kMaxValueLength = 64;

// Requires digits between prefix and suffix: temp1_input yields 1000 and fan2_input 1, while
// temp_input and temp1_max yield nothing. The lengths cannot underflow, because the suffix starts
// with an underscore and so cannot overlap a prefix.
std::optional<double> unitOf(const std::string& attribute) {
    for (const auto& u : kAttributeUnits) {
        const std::string_view a(attribute);
        const size_t prefix = std::char_traits<char>::length(u.prefix);
        if (a.substr(0, prefix) != u.prefix || !a.ends_with(kInputSuffix)) continue;
        const std::string_view index = a.substr(prefix, a.size() - prefix - kInputSuffix.size());
        if (!index.empty() && std::all_of(index.begin(), index.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            })) {
            return u.perUnit;
        }
    }
    return std::nullopt;
}

const AttributeUnit* unitOfKind(const std::string& kind) {
    for (const auto& u : kAttributeUnits) {
        if (kind == u.prefix) return &u;
    }
    return nullptr;
}

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// The short text of a file in an open folder; nothing when it cannot be read.
std::optional<std::string> readSmall(int folder, const char* file) {
    // Opening relative to the descriptor ties the name, labels and values to the same folder, even
    // if hwmon numbers are reassigned meanwhile.
    const int fd = ::openat(folder, file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The spare byte tells a full answer from an overlong one: 64 bytes are accepted, 65 are
    // refused rather than cut.
    char buffer[kMaxValueLength + 1];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n < 0 || static_cast<size_t>(n) > kMaxValueLength) return std::nullopt;
    return trimmed(std::string(buffer, static_cast<size_t>(n)));
}

std::optional<long long> wholeNumber(const std::string& text) {
    long long value = 0;
    // from_chars takes a minus sign but no leading space or plus, and the end check refuses
    // trailing text, so 45500 passes and 45500x does not.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || text.empty() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The class's numbered folders in ascending number (hwmon2 before hwmon10).
std::vector<fs::path> numberedFolders(const fs::path& root, const ClassLayout& layout) {
    std::vector<std::pair<long long, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(root / layout.folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        const std::string prefix = layout.prefix;
        if (file.rfind(prefix, 0) != 0) continue;
        if (const auto n = wholeNumber(file.substr(prefix.size())); n && *n >= 0) {
            found.emplace_back(*n, it->path());
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> folders;
    for (auto& [n, path] : found) folders.push_back(std::move(path));
    return folders;
}

}  // namespace

KernelSensor::KernelSensor(Kind kind, fs::path root, std::string name, std::string attribute,
                           double unit)
    : kind_(kind),
      root_(std::move(root)),
      name_(std::move(name)),
      attribute_(std::move(attribute)),
      unit_(unit) {}

std::optional<KernelSensor> KernelSensor::hwmon(fs::path sysfsRoot, std::string name,
                                                const std::string& attribute, std::string& error) {
    const auto unit = unitOf(attribute);
    if (!unit) {
        error = "'" + attribute + "' is not tempN_input, inN_input or fanN_input";
        return std::nullopt;
    }
    return KernelSensor(Kind::Hwmon, std::move(sysfsRoot), std::move(name), attribute, *unit);
}

std::optional<KernelSensor> KernelSensor::labelled(fs::path sysfsRoot, std::string name,
                                                   const std::string& kind, std::string label,
                                                   std::string& error) {
    const AttributeUnit* unit = unitOfKind(kind);
    if (unit == nullptr) {
        error = "'" + kind + "' is not temp, in or fan";
        return std::nullopt;
    }
    // The attribute stays empty until a search finds the input whose label matches; only the unit
    // is known from the kind.
    KernelSensor sensor(Kind::Hwmon, std::move(sysfsRoot), std::move(name), "", unit->perUnit);
    sensor.labelKind_ = kind;
    sensor.label_ = std::move(label);
    return sensor;
}

KernelSensor KernelSensor::thermalZone(fs::path sysfsRoot, std::string type) {
    return KernelSensor(Kind::ThermalZone, std::move(sysfsRoot), std::move(type), kZoneTemperature,
                        kMilli);
}

KernelSensor::KernelSensor(KernelSensor&& other) noexcept
    : kind_(other.kind_),
      root_(std::move(other.root_)),
      name_(std::move(other.name_)),
      attribute_(std::move(other.attribute_)),
      labelKind_(std::move(other.labelKind_)),
      label_(std::move(other.label_)),
      unit_(other.unit_),
      folder_(std::exchange(other.folder_, -1)),
      lastSearchMs_(other.lastSearchMs_) {}

KernelSensor& KernelSensor::operator=(KernelSensor&& other) noexcept {
    if (this != &other) {
        forgetFolder();
        kind_ = other.kind_;
        root_ = std::move(other.root_);
        name_ = std::move(other.name_);
        attribute_ = std::move(other.attribute_);
        labelKind_ = std::move(other.labelKind_);
        label_ = std::move(other.label_);
        unit_ = other.unit_;
        folder_ = std::exchange(other.folder_, -1);
        lastSearchMs_ = other.lastSearchMs_;
    }
    return *this;
}

KernelSensor::~KernelSensor() {
    forgetFolder();
}

void KernelSensor::forgetFolder() {
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
}

bool KernelSensor::searchDue(int64_t nowMs) const {
    // A search is due the first time, after kSearchEveryMs, or when nowMs lies before the last
    // search, as a restarted clock would otherwise hold searches back until it caught up.
    return !lastSearchMs_ || nowMs < *lastSearchMs_ || nowMs - *lastSearchMs_ >= kSearchEveryMs;
}

// Without a label the fixed attribute only has to be readable. With one, the inputs are tried from
// 0 upwards: for kind temp, a temp2_label matching the pattern leads to temp2_input. A match whose
// input cannot be read is passed over, and the lowest usable number wins.
std::optional<std::string> KernelSensor::inputIn(int folder) const {
    if (label_.empty()) {
        if (::faccessat(folder, attribute_.c_str(), R_OK, 0) != 0) return std::nullopt;
        return attribute_;
    }
    const std::string suffix(kInputSuffix);
    for (int n = 0; n <= kHighestInput; ++n) {
        const std::string stem = labelKind_ + std::to_string(n);
        const auto label = readSmall(folder, (stem + std::string(kLabelSuffix)).c_str());
        if (!label || ::fnmatch(label_.c_str(), label->c_str(), 0) != 0) continue;
        if (::faccessat(folder, (stem + suffix).c_str(), R_OK, 0) == 0) return stem + suffix;
    }
    return std::nullopt;
}

void KernelSensor::search(int64_t nowMs) {
    forgetFolder();
    // Set before looking, so that a fruitless search also counts towards the spacing.
    lastSearchMs_ = nowMs;
    const ClassLayout& layout = kind_ == Kind::Hwmon ? kHwmonLayout : kThermalLayout;
    for (const fs::path& candidate : numberedFolders(root_, layout)) {
        int folder = ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) continue;
        auto name = readSmall(folder, layout.nameFile);
        if (!name && kind_ == Kind::Hwmon) {
            // The older layout: name and attributes in hwmonN/device/.
            const int device =
                ::openat(folder, kOldLayoutFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = device;
            if (folder < 0) continue;
            name = readSmall(folder, layout.nameFile);
        }
        // name_ is a shell pattern, and a folder that matches it but lacks the input does not end
        // the search.
        if (name && ::fnmatch(name_.c_str(), name->c_str(), 0) == 0) {
            if (auto input = inputIn(folder)) {
                // For a labelled sensor this records the input found; a later search goes by the
                // label again, so a renumbered input is followed.
                attribute_ = std::move(*input);
                folder_ = folder;
                return;
            }
        }
        ::close(folder);
    }
}

// Gives nothing when no folder is found, the read fails or the text is not a whole number; a raw
// 45500 with unit 1000 gives 45.5.
std::optional<double> KernelSensor::read(int64_t nowMs) {
    if (folder_ < 0 && searchDue(nowMs)) search(nowMs);
    std::optional<std::string> text;
    if (folder_ >= 0) text = readSmall(folder_, attribute_.c_str());
    // Gone with its folder (a driver unloaded or reloaded): look again.
    if (!text && folder_ >= 0 && ::faccessat(folder_, attribute_.c_str(), F_OK, 0) != 0 &&
        searchDue(nowMs)) {
        // The old descriptor still names the removed folder, so only a new search reaches a device
        // that came back under another number. An attribute that exists but fails to read keeps
        // its folder.
        search(nowMs);
        if (folder_ >= 0) text = readSmall(folder_, attribute_.c_str());
    }
    if (!text) return std::nullopt;
    const auto value = wholeNumber(*text);
    if (!value) return std::nullopt;
    return static_cast<double>(*value) / unit_;
}

}  // namespace qmv::platform
