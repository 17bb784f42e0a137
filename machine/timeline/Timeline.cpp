/*
 * Parses the text of a timeline into terms and adds them up for a moment in simulated time.
 * parse() splits the text at '+' into addends and each addend at '|' into alternatives, and
 * parseTerm() checks the arguments that termAt() later indexes and divides by. at() tries the
 * alternatives in order, with NaN as the mark for a missing value. Computed terms depend only on
 * their arguments and the time, while live terms hold a shared sensor object.
 */
#include "machine/timeline/Timeline.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <sstream>

#include "platform/hwmon/KernelSensor.h"
#include "platform/hwmon/SensorMapping.h"
#include "platform/system/RunEnvironment.h"

namespace qmv::machine {

namespace {

struct TermSyntax {
    const char* word;
    size_t minArgs;
    size_t maxArgs;
};

// Index matches Timeline::Kind after Constant.
constexpr TermSyntax kSyntax[] = {
    {"ramp", 3, 3}, {"sine", 3, 3}, {"steps", 2, 64}, {"spikes", 3, 3}, {"noise", 2, 2},
};

// Keeps seconds turned into milliseconds well inside int64_t: the largest, 1e7 s, becomes 1e10 ms.
constexpr double kMaxMagnitude = 1e7;

constexpr const char kHwmonWord[] = "hwmon";
constexpr const char kMappedWord[] = "mapped";
constexpr const char kThermalWord[] = "thermal";
constexpr const char kScaleWord[] = "scale";
// Marks a missing value inside double arithmetic; number() refuses "nan", so parsed text cannot
// produce it as a constant.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The whole word must be consumed: strtod reads 12 from "12V" but stops at the V, so the word is
// refused.
std::optional<double> number(const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v) ||
        std::fabs(v) > kMaxMagnitude) {
        return std::nullopt;
    }
    return v;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    // getline yields no empty part after a trailing separator, so it is added here; without it "48
    // +" would pass as plain 48.
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    return parts;
}

// A well-mixed 32-bit value for (seed, second): the noise is a pure function
// of time, so a replay of the same minutes gives the same readings.
uint32_t mix(uint64_t seed, int64_t second) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(second);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return static_cast<uint32_t>(x);
}

// Rounds towards minus infinity where C++ division rounds towards zero: floorDiv(-1, 1000) is -1,
// not 0, so the slot before time zero is as long as the others. b must not be 0.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

Timeline Timeline::constant(double value) {
    Timeline t;
    t.addends_.push_back({Term{Kind::Constant, {value}, nullptr, nullptr}});
    return t;
}

std::optional<Timeline> Timeline::parse(const std::string& text, std::string& error) {
    Timeline t;
    for (const std::string& addend : split(text, '+')) {
        Choices choices;
        for (const std::string& choice : split(addend, '|')) {
            auto term = parseTerm(choice, error);
            if (!term) {
                if (error.empty()) error = "empty term in timeline '" + text + "'";
                return std::nullopt;
            }
            choices.push_back(std::move(*term));
        }
        // An addend with no characters at all, as in "1++2", gives no choices; one of only spaces
        // is caught above through parseTerm().
        if (choices.empty()) {
            error = "empty term in timeline '" + text + "'";
            return std::nullopt;
        }
        t.addends_.push_back(std::move(choices));
    }
    return t;
}

// Nothing with error empty when the text holds no words.
std::optional<Timeline::Term> Timeline::parseTerm(const std::string& text, std::string& error) {
    // parse() takes an empty error as the sign of a term without words, so text left from an
    // earlier call must go.
    error.clear();
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return std::nullopt;
    Term term;
    if (auto v = number(words[0]); v && words.size() == 1) {
        term.args = {*v};
        return term;
    }
    if (words[0] == kHwmonWord || words[0] == kThermalWord) return parseLive(words, error);
    if (words[0] == kMappedWord) return parseMapped(words, error);
    size_t kind = 0;
    while (kind < std::size(kSyntax) && words[0] != kSyntax[kind].word) ++kind;
    if (kind == std::size(kSyntax)) {
        error = "'" + words[0] +
                "' is not a number or one of ramp, sine, steps, spikes, noise, hwmon, thermal";
        return std::nullopt;
    }
    const auto& syntax = kSyntax[kind];
    const size_t count = words.size() - 1;
    if (count < syntax.minArgs || count > syntax.maxArgs) {
        error = std::string(syntax.word) + " takes " + std::to_string(syntax.minArgs) +
                (syntax.maxArgs != syntax.minArgs ? " or more" : "") + " numbers";
        return std::nullopt;
    }
    // kSyntax leaves out Constant, hence the 1: sine has index 1 and Kind::Sine is 2. Reordering
    // one list without the other would give a term the wrong formula.
    term.kind = static_cast<Kind>(kind + 1);
    for (size_t i = 1; i < words.size(); ++i) {
        auto v = number(words[i]);
        if (!v) {
            error = "'" + words[i] + "' is not a number";
            return std::nullopt;
        }
        term.args.push_back(*v);
    }
    // Durations: ramp length, sine period, step length, spike period and width.
    const bool badDuration = (term.kind == Kind::Ramp && term.args[2] < 0) ||
                             (term.kind == Kind::Sine && term.args[2] <= 0) ||
                             (term.kind == Kind::Steps && term.args[0] <= 0) ||
                             (term.kind == Kind::Spikes && (term.args[1] <= 0 || term.args[2] < 0 ||
                                                            term.args[2] > term.args[1])) ||
                             (term.kind == Kind::Noise &&
                              (term.args[1] < 0 || term.args[1] != std::floor(term.args[1])));
    // termAt() relies on these checks: a sine period of 0, for one, would divide by zero there.
    if (badDuration) {
        error = std::string(syntax.word) + ": durations must be positive (and a seed whole)";
        return std::nullopt;
    }
    return term;
}

// "hwmon NAME ATTRIBUTE [scale FACTOR]" or "thermal TYPE [scale FACTOR]".
std::optional<Timeline::Term> Timeline::parseMapped(const std::vector<std::string>& words,
                                                    std::string& error) {
    // A wrong word count skips the search and ends at the message below. The index of the name
    // also selects its entry in mapping.sources.
    for (size_t i = 0; words.size() == 2 && i < platform::kMappedReadingNames.size(); ++i) {
        if (platform::kMappedReadingNames[i] != words[1]) continue;
        const platform::SensorMapping mapping = platform::SensorMapping::forThisComputer();
        auto source =
            platform::SensorSource::parse(platform::runvar::sysfsRoot(), mapping.sources[i], error);
        if (!source) return std::nullopt;
        Term term;
        term.kind = Kind::Live;
        term.args = {1.0};
        term.mapped = std::make_shared<platform::SensorSource>(std::move(*source));
        return term;
    }
    error = "mapped takes one of the mapping's readings (cpu, system, fan1, 12v, ...)";
    return std::nullopt;
}

std::optional<Timeline::Term> Timeline::parseLive(const std::vector<std::string>& words,
                                                  std::string& error) {
    const bool hwmon = words[0] == kHwmonWord;
    const size_t names = hwmon ? 2 : 1;
    const std::string usage =
        hwmon ? "hwmon takes NAME ATTRIBUTE [scale FACTOR]" : "thermal takes TYPE [scale FACTOR]";
    const size_t count = words.size() - 1;
    // "hwmon nct67* in1_input scale 12" has a count of 4, two names plus two; the keyword is then
    // words[3] and the factor words[4].
    if (count != names && count != names + 2) {
        error = usage;
        return std::nullopt;
    }
    Term term;
    term.kind = Kind::Live;
    term.args = {1.0};
    if (count == names + 2) {
        const auto factor = number(words[names + 2]);
        if (words[names + 1] != kScaleWord || !factor) {
            error = usage;
            return std::nullopt;
        }
        term.args = {*factor};
    }
    const std::string root = platform::runvar::sysfsRoot();
    if (!hwmon) {
        term.sensor = std::make_shared<platform::KernelSensor>(
            platform::KernelSensor::thermalZone(root, words[1]));
        return term;
    }
    auto sensor = platform::KernelSensor::hwmon(root, words[1], words[2], error);
    if (!sensor) return std::nullopt;
    term.sensor = std::make_shared<platform::KernelSensor>(std::move(*sensor));
    return term;
}

double Timeline::termAt(const Term& term, int64_t ms) {
    const double s = static_cast<double>(ms) / 1000.0;
    const auto& a = term.args;
    switch (term.kind) {
        case Kind::Constant:
            return a[0];
        case Kind::Ramp:
            // The zero test keeps the next line from dividing by zero. "ramp 20 60 100" at 25 s
            // gives 20 + 40 * 0.25 = 30.
            if (a[2] == 0 || s >= a[2]) return a[1];
            return a[0] + (a[1] - a[0]) * (s / a[2]);
        case Kind::Sine:
            return a[0] + a[1] * std::sin(2 * std::numbers::pi * s / a[2]);
        case Kind::Steps: {
            // A step shorter than 1 ms would truncate to 0 and make floorDiv() divide by zero.
            const auto stepMs = std::max<int64_t>(1, static_cast<int64_t>(a[0] * 1000));
            const int64_t n = static_cast<int64_t>(a.size()) - 1;
            // The remainder is negative before time zero, so n is added and reduced again. "steps
            // 10 40 50 60" at 35 s is in slot 3, and 3 % 3 = 0 picks 40; at -1 s slot -1 becomes 2
            // and picks 60.
            const int64_t index = ((floorDiv(ms, stepMs) % n) + n) % n;
            return a[static_cast<size_t>(1 + index)];
        }
        case Kind::Spikes: {
            const auto everyMs = std::max<int64_t>(1, static_cast<int64_t>(a[1] * 1000));
            const auto widthMs = static_cast<int64_t>(a[2] * 1000);
            const int64_t phase = ms - floorDiv(ms, everyMs) * everyMs;
            // phase runs from 0 to everyMs - 1. For "spikes 35 900 9" the height counts from
            // 891000 ms on; a width of 0 never matches.
            return phase >= everyMs - widthMs ? a[0] : 0.0;
        }
        case Kind::Noise: {
            const uint32_t r = mix(static_cast<uint64_t>(a[1]), floorDiv(ms, 1000));
            return a[0] * (2.0 * (r / 4294967295.0) - 1.0);
        }
        case Kind::Live: {
            // parseLive() fills sensor and parseMapped() fills mapped. A live term with neither
            // would dereference null here.
            const auto value = term.sensor ? term.sensor->read(ms) : term.mapped->read(ms);
            return value ? *value * a[0] : kNoValue;
        }
    }
    return 0.0;
}

// With "hwmon X temp1_input | 40 + 5" a silent sensor gives 40 + 5 = 45. An addend without a value
// ends the sum at once, so a partial sum is never returned.
double Timeline::at(int64_t ms) const {
    double sum = 0;
    for (const auto& choices : addends_) {
        double value = kNoValue;
        for (const auto& term : choices) {
            value = termAt(term, ms);
            if (hasValue(value)) break;
        }
        if (!hasValue(value)) return kNoValue;
        sum += value;
    }
    return sum;
}

bool Timeline::hasValue(double value) {
    return !std::isnan(value);
}

// Looks at the kinds without sampling, so a live alternative behind a plain number counts too,
// though at() stops at the number.
bool Timeline::live() const {
    for (const auto& choices : addends_) {
        for (const auto& term : choices) {
            if (term.kind == Kind::Live) return true;
        }
    }
    return false;
}

}  // namespace qmv::machine
