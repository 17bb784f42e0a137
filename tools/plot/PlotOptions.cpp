/*
 * Reads the arguments once from left to right and stops at the first fault, returning its text
 * without options. When an option is repeated, the last value counts.
 */
#include "tools/plot/PlotOptions.h"

namespace qmv::tools::plot {

ParsedOptions parsePlotOptions(const std::vector<std::string>& arguments) {
    PlotOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--span") {
            if (!hasValue) return {std::nullopt, "--span needs hour, day or week"};
            const auto span = monitor::history::spanNamed(arguments[++i]);
            if (!span)
                return {std::nullopt, "unknown span '" + arguments[i] + "': hour, day or week"};
            options.span = *span;
        } else if (a == "--out") {
            if (!hasValue || arguments[i + 1].empty())
                return {std::nullopt, "--out needs a file name"};
            options.out = arguments[++i];
        } else if (a == "--") {
            // Whatever follows "--" is a log name, even with a leading dash; the + 1 leaves out
            // the "--" itself.
            options.logs.insert(options.logs.end(), arguments.begin() + static_cast<long>(i) + 1,
                                arguments.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return {std::nullopt, "unknown option '" + a + "'"};
        } else {
            // A lone "-" arrives here too, since the option test above asks for more than one
            // character.
            options.logs.push_back(a);
        }
    }
    if (options.logs.empty()) return {std::nullopt, "no log file given"};
    return {options, {}};
}

}  // namespace qmv::tools::plot
