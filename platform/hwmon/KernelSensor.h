// One physical value the kernel offers in sysfs: an attribute of a
// hardware-monitoring chip found by its name (class/hwmon/*/name), or the
// temperature of a thermal zone found by its type
// (class/thermal/thermal_zone*/type).
//
// Chip and zone numbers change between boots and driver loads, so the folder
// is found by its name and kept open; a read is one open, read and close of
// the attribute in that folder. Older kernels keep a chip's name and
// attributes one level down, in hwmonN/device/; both layouts are read. A folder that went away (its
// driver unloaded) no longer opens anything; the search then runs again, at most once every
// kSearchEveryMs of the caller's time, so a value that is missing costs no
// more than a search now and then, and a chip that comes back is found.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qmv::platform {

class KernelSensor {
  public:
    static constexpr int64_t kSearchEveryMs = 10000;
    // Inputs a label is looked for in: temp0..temp32, in0..in32, fan0..fan32.
    static constexpr int kHighestInput = 32;

    // A chip's attribute: NAME may hold the wildcards * and ? (e.g. "nct67*");
    // the first chip of that name (lowest number) with the attribute wins.
    // ATTRIBUTE is tempN_input (millidegrees), inN_input (millivolts) or
    // fanN_input (rpm). Nothing, with error set, for any other attribute.
    static std::optional<KernelSensor> hwmon(std::filesystem::path sysfsRoot, std::string name,
                                             const std::string& attribute, std::string& error);
    // The chip's input of KIND ("temp", "in" or "fan") whose label file
    // (e.g. temp1_label) says LABEL, wildcards allowed ("Core *"): of several,
    // the lowest-numbered input wins. Nothing, with error set, for another kind.
    static std::optional<KernelSensor> labelled(std::filesystem::path sysfsRoot, std::string name,
                                                const std::string& kind, std::string label,
                                                std::string& error);
    // A thermal zone's temperature (millidegrees); TYPE may hold wildcards too.
    static KernelSensor thermalZone(std::filesystem::path sysfsRoot, std::string type);

    KernelSensor(KernelSensor&& other) noexcept;
    KernelSensor& operator=(KernelSensor&& other) noexcept;
    KernelSensor(const KernelSensor&) = delete;
    KernelSensor& operator=(const KernelSensor&) = delete;
    ~KernelSensor();

    // The value in °C, volts or rpm; nothing when it cannot be read now (no
    // such chip or attribute, unreadable, not a number). nowMs paces the search.
    std::optional<double> read(int64_t nowMs);

  private:
    enum class Kind { Hwmon, ThermalZone };
    KernelSensor(Kind kind, std::filesystem::path root, std::string name, std::string attribute,
                 double unit);

    // The input to read in an open chip folder: the fixed attribute, or the
    // lowest-numbered one whose label matches; nothing when the folder has none.
    std::optional<std::string> inputIn(int folder) const;

    bool searchDue(int64_t nowMs) const;
    void search(int64_t nowMs);
    void forgetFolder();

    Kind kind_;
    std::filesystem::path root_;
    std::string name_;
    std::string attribute_;  // the input read; with a label, the one the last search found
    std::string labelKind_;  // "temp", "in" or "fan" when the input is chosen by label
    std::string label_;
    double unit_;
    int folder_ = -1;  // the chip's or zone's folder, open
    std::optional<int64_t> lastSearchMs_;
};

}  // namespace qmv::platform
