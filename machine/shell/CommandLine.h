// A Windows command line split into words as programs of that system split
// it: blanks separate words, quotation marks group, backslashes are literal
// unless they come before a quotation mark.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qmv::machine {

struct CommandWord {
    std::string text;
    std::size_t begin = 0;  // span in the command line, quotes included
    std::size_t end = 0;
};

std::vector<CommandWord> splitCommandLine(const std::string& line);

}  // namespace qmv::machine
