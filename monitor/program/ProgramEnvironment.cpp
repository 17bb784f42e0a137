/*
 * Turns the QMV_ environment variables into the settings of a run. Each value is checked as it is
 * read, and a bad one ends the reading with an exception that quotes it.
 */
#include "monitor/program/ProgramEnvironment.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace qmv::monitor {

namespace {

// An unset variable and an empty one give the same empty string, so callers treat both as not
// given.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

ProgramEnvironment ProgramEnvironment::read() {
    ProgramEnvironment env;
    env.machinePath = variable("QMV_MACHINE");

    const std::string ui = variable("QMV_UI");
    if (ui == "headless") {
        env.headless = true;
    } else if (ui == "fltk") {
        env.headless = false;
    } else if (ui.empty()) {
        env.headless = variable("DISPLAY").empty();
    } else {
        throw std::runtime_error("QMV_UI must be 'fltk' or 'headless', not '" + ui + "'");
    }

    const std::string clock = variable("QMV_CLOCK");
    if (clock == "virtual") {
        env.virtualClock = true;
    } else if (!clock.empty() && clock != "real") {
        throw std::runtime_error("QMV_CLOCK must be 'real' or 'virtual', not '" + clock + "'");
    }

    const std::string stop = variable("QMV_STOP_AFTER");
    if (!stop.empty()) {
        int64_t ms = 0;
        auto [end, ec] = std::from_chars(stop.data(), stop.data() + stop.size(), ms);
        // Parsing stops at the first character that is no digit, so "10s" yields 10 but fails the
        // end check. Overflow shows in ec, and "-5" parses but is refused; "0" is accepted.
        if (ec != std::errc() || end != stop.data() + stop.size() || ms < 0) {
            throw std::runtime_error("QMV_STOP_AFTER must be milliseconds, not '" + stop + "'");
        }
        env.stopAfterMs = ms;
    }
    return env;
}

}  // namespace qmv::monitor
