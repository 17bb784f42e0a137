// A metrics file as the scraper library's parser reads it: one line per
// sample, `name{label="value",...} number` with the labels sorted.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace qmv::test {

struct ParsedMetrics {
    bool parsed = false;
    std::string output;  // what the parser printed, for failure messages
    std::vector<std::string> samples;

    bool has(const std::string& sample) const {
        return std::find(samples.begin(), samples.end(), sample) != samples.end();
    }
    // The value of the sample `name{labels}`, when present.
    std::optional<double> value(const std::string& series) const {
        for (const std::string& s : samples) {
            if (s.size() > series.size() && s.compare(0, series.size(), series) == 0 &&
                s[series.size()] == ' ') {
                return std::stod(s.substr(series.size() + 1));
            }
        }
        return std::nullopt;
    }
    // How many samples of the family there are.
    size_t count(const std::string& name) const {
        return std::count_if(samples.begin(), samples.end(), [&](const std::string& s) {
            return s.compare(0, name.size() + 1, name + "{") == 0;
        });
    }
};

inline ParsedMetrics parseMetrics(const std::filesystem::path& file) {
    ProgramRun run(
        "/usr/bin/python3", {},
        {std::string(QMV_SOURCE_DIR) + "/tests/monitor/metrics/parse_metrics.py", file.string()});
    ParsedMetrics result;
    result.parsed = run.finish() == 0;
    result.output = run.output();
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) result.samples.push_back(line);
    return result;
}

}  // namespace qmv::test
