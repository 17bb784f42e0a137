/*
 * Scans the line once, building each word's text without its grouping marks while begin and end
 * keep its place in the raw line, so that a caller can cut the word out of the original.
 */
#include "machine/shell/CommandLine.h"

namespace qmv::machine {

std::vector<CommandWord> splitCommandLine(const std::string& line) {
    std::vector<CommandWord> words;
    std::size_t i = 0;
    const auto blank = [&](std::size_t at) { return line[at] == ' ' || line[at] == '\t'; };
    while (i < line.size()) {
        while (i < line.size() && blank(i)) ++i;
        if (i >= line.size()) break;
        CommandWord word;
        word.begin = i;
        bool quoted = false;
        while (i < line.size() && (quoted || !blank(i))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                // Three backslashes and a mark give one backslash and a literal mark. Two and a
                // mark give one backslash, and the mark is left for the next round, where it
                // toggles grouping.
                if (i < line.size() && line[i] == '"') {
                    word.text.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        word.text += '"';
                        ++i;
                    }
                } else {
                    word.text.append(n, '\\');
                }
            } else if (line[i] == '"') {
                // The mark adds no text, so a pair standing alone makes an empty word. Without a
                // closing mark the word runs to the end of the line.
                quoted = !quoted;
                ++i;
            } else {
                word.text += line[i++];
            }
        }
        word.end = i;
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace qmv::machine
