/*
 * Answers CPAU command lines without starting a program. Each line is first noted in memory and,
 * with its password masked, in the record file. Then run either writes a job file with the user
 * and the program (-enc) or has decode read one back and add it to starts_ (-dec). The parser
 * gives both the values that run needs and the spans that masked cuts out.
 */
#include "machine/shell/CpauStandIn.h"

#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "machine/shell/CommandLine.h"
#include "platform/files/AtomicFile.h"
#include "platform/ini/IniDocument.h"

namespace qmv::machine {

namespace fs = std::filesystem;

namespace {

constexpr const char kJobSection[] = "job";
constexpr const char kMask[] = "********";

// Nothing in run looks at -lwp; it is listed so that it ends the value before it instead of
// joining it.
bool isSwitch(const std::string& word) {
    static const char* const kSwitches[] = {"-u", "-p", "-ex", "-enc", "-dec", "-file", "-lwp"};
    for (const char* s : kSwitches) {
        if (word == s) return true;
    }
    return false;
}

struct Parsed {
    std::map<std::string, std::string> values;                         // switch -> its words joined
    std::map<std::string, std::pair<std::size_t, std::size_t>> spans;  // of the value
};

// The password is typed by a person and passed unquoted: it runs from "-p"
// to the last "-ex" (the program, quoted, comes last), whatever blanks or
// switch words it holds.
Parsed parse(const std::string& line) {
    const std::vector<CommandWord> words = splitCommandLine(line);
    std::size_t passwordSwitch = words.size();
    std::size_t programSwitch = words.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].text == "-p") {
            passwordSwitch = i;
            break;
        }
    }
    // Goes backward as far as the word after "-p": in "-p my -ex pw -ex x.exe" the password is "my
    // -ex pw". Without "-p" the loop does not run; without a later "-ex" the whole rest of the
    // line is password.
    for (std::size_t i = words.size(); i-- > passwordSwitch + 1;) {
        if (words[i].text == "-ex") {
            programSwitch = i;
            break;
        }
    }
    Parsed parsed;
    std::string current;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const CommandWord& word = words[i];
        const bool inPassword = i > passwordSwitch && i < programSwitch;
        if (!inPassword && isSwitch(word.text)) {
            current = word.text;
            // Makes an entry even for a switch without words, which is how run sees -enc and -dec.
            parsed.values[current];
            continue;
        }
        if (current.empty()) continue;
        std::string& value = parsed.values[current];
        // Words are joined by one blank, however many stood between them in the line.
        if (!value.empty()) value += ' ';
        value += word.text;
        auto span = parsed.spans.find(current);
        if (span == parsed.spans.end()) {
            parsed.spans[current] = {word.begin, word.end};
        } else {
            // The span reaches from the first word to the latest, raw blanks included. If a switch
            // is repeated, it also covers what stands between.
            span->second.second = word.end;
        }
    }
    return parsed;
}

// nullopt means that the switch is absent; a switch given without words yields an empty string.
std::optional<std::string> value(const Parsed& parsed, const char* name) {
    const auto it = parsed.values.find(name);
    if (it == parsed.values.end()) return std::nullopt;
    return it->second;
}

}  // namespace

CpauStandIn::CpauStandIn(fs::path recordFile) : recordFile_(std::move(recordFile)) {}

std::string CpauStandIn::masked(const std::string& commandLine) {
    const Parsed parsed = parse(commandLine);
    const auto span = parsed.spans.find("-p");
    if (span == parsed.spans.end()) return commandLine;
    // The mask has a fixed length, so it does not show the password's: "-p a b -ex x" becomes "-p
    // ******** -ex x".
    return commandLine.substr(0, span->second.first) + kMask +
           commandLine.substr(span->second.second);
}

bool CpauStandIn::run(const std::string& commandLine, const fs::path& workingFolder) {
    commandLines_.push_back(commandLine);
    // Recorded before any check, so lines that are refused below show up too.
    record("CPAU.exe " + masked(commandLine));
    const Parsed parsed = parse(commandLine);
    const auto job = value(parsed, "-file");
    if (!job || job->empty()) return false;
    const fs::path jobPath = fs::path(*job).is_absolute() ? fs::path(*job) : workingFolder / *job;
    if (value(parsed, "-enc")) {
        const auto user = value(parsed, "-u");
        const auto password = value(parsed, "-p");
        const auto program = value(parsed, "-ex");
        // The password switch must be present, but its value may be empty. The value is not
        // written to the job file.
        if (!user || !password || !program || user->empty() || program->empty()) return false;
        platform::IniDocument document;
        try {
            document.set(kJobSection, "user", *user);
            document.set(kJobSection, "program", *program);
        } catch (const std::exception&) {
            return false;  // a line break in a value: no job
        }
        return platform::writeFileAtomically(jobPath, document.text(), {0600}) == 0;
    }
    // Reached only without -enc, which takes precedence when both switches are given.
    if (value(parsed, "-dec")) return decode(jobPath);
    return false;
}

bool CpauStandIn::decode(const fs::path& job) {
    int error = 0;
    const auto text = platform::readWholeFile(job, error);
    if (!text) return false;
    const auto document = platform::IniDocument::parse(*text);
    const auto user = document.get(kJobSection, "user");
    const auto program = document.get(kJobSection, "program");
    // Only a job with both entries counts as a start; otherwise starts_ and the record file get
    // nothing from here.
    if (!user || !program) return false;
    starts_.push_back({*user, *program});
    record("started " + *program + " as " + *user);
    return true;
}

void CpauStandIn::record(const std::string& line) {
    // An empty path turns recording off.
    if (recordFile_.empty()) return;
    std::error_code ec;
    // Errors are ignored here, so a failed record does not change what run returns. A bare file
    // name has no parent folder; that too only sets ec, and the file is still opened.
    fs::create_directories(recordFile_.parent_path(), ec);
    std::ofstream out(recordFile_, std::ios::app);
    out << line << '\n';
}

}  // namespace qmv::machine
