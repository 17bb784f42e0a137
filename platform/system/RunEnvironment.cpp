/*
 * Turns environment variables into the settings of a run. RunEnvironment::read collects them
 * through small readers, and a value outside a reader's grammar ends in badValue, which throws, so
 * the caller never gets partly read settings. The runvar functions instead look at the environment
 * on each call and accept what they find, some filling in a default. makeClock turns the clock
 * choice into an object the caller owns.
 */
#include "platform/system/RunEnvironment.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "platform/clock/Clock.h"

namespace qmv::platform {

namespace {

// Unset and empty both become an empty string, so a variable set to nothing selects the default
// just as a missing one does.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

[[noreturn]] void badValue(const char* name, const std::string& expected,
                           const std::string& value) {
    throw std::runtime_error(std::string(name) + " must be " + expected + ", not '" + value + "'");
}

bool readHeadless() {
    const std::string ui = variable("QMV_UI");
    if (ui == "headless") return true;
    if (ui == "fltk") return false;
    // Only an empty value may fall through to the display test; the comparison is exact, so
    // "Headless" is refused.
    if (!ui.empty()) badValue("QMV_UI", "'fltk' or 'headless'", ui);
    return variable("DISPLAY").empty();
}

bool readVirtualClock() {
    const std::string clock = variable("QMV_CLOCK");
    if (!clock.empty() && clock != "real" && clock != "virtual")
        badValue("QMV_CLOCK", "'real' or 'virtual'", clock);
    return clock == "virtual";
}

std::optional<int64_t> readStopAfter() {
    const std::string stop = variable("QMV_STOP_AFTER");
    if (stop.empty()) return std::nullopt;
    int64_t ms = 0;
    // from_chars skips no blanks, takes no '+' and stops at the first character it cannot use,
    // hence the comparison of end with the end of the text: "500ms" parses as 500 with end at the
    // 'm' and is refused.
    const auto [end, ec] = std::from_chars(stop.data(), stop.data() + stop.size(), ms);
    // The stop is a timer, whose period is 32 bits of milliseconds.
    if (ec != std::errc() || end != stop.data() + stop.size() || ms < 0 ||
        ms > std::numeric_limits<std::uint32_t>::max()) {
        badValue("QMV_STOP_AFTER", "milliseconds, 0 to 4294967295", stop);
    }
    return ms;
}

LineOutput readOutput() {
    const std::string output = variable("QMV_OUTPUT");
    if (output.empty() || output == "console") return LineOutput::Console;
    if (output == "journal") return LineOutput::Journal;
    // badValue does not return, so no value is needed after it.
    badValue("QMV_OUTPUT", "'console' or 'journal'", output);
}

}  // namespace

RunEnvironment RunEnvironment::read() {
    RunEnvironment env;
    env.machinePath = variable("QMV_MACHINE");
    env.headless = readHeadless();
    env.virtualClock = readVirtualClock();
    env.stopAfterMs = readStopAfter();
    env.metricsFile = variable("QMV_METRICS_FILE");
    env.output = readOutput();
    return env;
}

std::unique_ptr<Clock> RunEnvironment::makeClock() const {
    if (virtualClock) return std::make_unique<VirtualClock>(RealClock().wallMs());
    return std::make_unique<RealClock>();
}

namespace runvar {

std::string machineStateFolder() {
    return variable("QMV_MACHINE_STATE");
}

std::string diskFolder() {
    return variable("QMV_DISKS");
}

bool debugOutput() {
    // Presence alone counts: QMV_DEBUG set to "0" or to nothing still gives true.
    return std::getenv("QMV_DEBUG") != nullptr;
}

std::string sysfsRoot() {
    const std::string root = variable("QMV_SYSFS_ROOT");
    return root.empty() ? "/sys" : root;
}

std::string siteConfigFolder() {
    const std::string folder = variable("QMV_SYSCONFDIR");
    return folder.empty() ? "/etc" : folder;
}

std::string userConfigFolder() {
    if (std::string folder = variable("XDG_CONFIG_HOME"); !folder.empty()) return folder;
    const std::string home = variable("HOME");
    return home.empty() ? "" : home + "/.config";
}

}  // namespace runvar

}  // namespace qmv::platform
