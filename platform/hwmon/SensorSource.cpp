/*
 * Turns the text of a sensor source into a list of alternatives and reads a value from the first
 * one that has one. Parsing splits the text into words, gathers the words between separators into
 * groups, and builds one kernel sensor with its scale from each group. One malformed group refuses
 * the whole text, with the reason in the error string. The order of the text is kept, so it is
 * also the order of preference when reading.
 */
#include "platform/hwmon/SensorSource.h"

#include <charconv>
#include <cmath>

namespace qmv::platform {

namespace {

constexpr const char kAlternativeSeparator[] = "|";
constexpr const char kNoSource[] = "none";
constexpr const char kHwmon[] = "hwmon";
constexpr const char kThermal[] = "thermal";
constexpr const char kLabel[] = "label";
constexpr const char kScale[] = "scale";

std::optional<double> number(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole word: for "12x" the parse stops at the x, short of the end,
    // and nothing is returned.
    if (ec != std::errc() || text.empty() || end != text.data() + text.size()) return std::nullopt;
    // from_chars also accepts "inf" and "nan", which would spoil every reading multiplied by them.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Takes "scale FACTOR" off the end of words; false when it is malformed.
bool takeScale(std::vector<std::string>& words, double& scale, std::string& error) {
    // Without "scale" as the last word but one, the words stay as they are and the caller's factor
    // stands. "hwmon it8* in4_input scale 4" has it at index 3, so the factor becomes 4 and three
    // words remain.
    if (words.size() < 2 || words[words.size() - 2] != kScale) return true;
    const auto factor = number(words.back());
    if (!factor) {
        error = "scale '" + words.back() + "' is not a number";
        return false;
    }
    scale = *factor;
    words.resize(words.size() - 2);
    return true;
}

}  // namespace

std::vector<std::string> sourceWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" yields an empty word instead of vanishing.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::optional<SensorSource::Alternative> SensorSource::parseAlternative(
    const std::filesystem::path& sysfsRoot, const std::vector<std::string>& given,
    std::string& error) {
    std::vector<std::string> words = given;
    double scale = 1.0;
    // The scale has to come off first: the forms below are told apart by their exact word count.
    if (!takeScale(words, scale, error)) return std::nullopt;
    if (words.size() == 2 && words[0] == kThermal) {
        return Alternative{KernelSensor::thermalZone(sysfsRoot, words[1]), scale};
    }
    if (words.size() == 3 && words[0] == kHwmon) {
        auto sensor = KernelSensor::hwmon(sysfsRoot, words[1], words[2], error);
        if (!sensor) return std::nullopt;
        return Alternative{std::move(*sensor), scale};
    }
    if (words.size() == 5 && words[0] == kHwmon && words[3] == kLabel) {
        auto sensor = KernelSensor::labelled(sysfsRoot, words[1], words[2], words[4], error);
        if (!sensor) return std::nullopt;
        return Alternative{std::move(*sensor), scale};
    }
    error = "expected 'hwmon NAME ATTRIBUTE', 'hwmon NAME KIND label LABEL' or 'thermal TYPE'";
    return std::nullopt;
}

std::optional<SensorSource> SensorSource::parse(const std::filesystem::path& sysfsRoot,
                                                const std::string& text, std::string& error) {
    SensorSource source;
    const std::vector<std::string> words = sourceWords(text);
    if (words.size() == 1 && words[0] == kNoSource) return source;
    std::vector<std::string> alternative;
    // Runs one step past the last word, so the end of the text closes the last group just as a
    // separator does. An empty text thus gives one empty group, which is refused.
    for (size_t i = 0; i <= words.size(); ++i) {
        if (i < words.size() && words[i] != kAlternativeSeparator) {
            alternative.push_back(words[i]);
            continue;
        }
        auto parsed = parseAlternative(sysfsRoot, alternative, error);
        if (!parsed) return std::nullopt;
        source.alternatives_.push_back(std::move(*parsed));
        alternative.clear();
    }
    return source;
}

std::optional<double> SensorSource::read(int64_t nowMs) {
    for (Alternative& a : alternatives_) {
        // Each call starts again at the first alternative, so a preferred sensor that comes back
        // takes over from a later one.
        if (const auto value = a.sensor.read(nowMs)) return *value * a.scale;
    }
    return std::nullopt;
}

}  // namespace qmv::platform
