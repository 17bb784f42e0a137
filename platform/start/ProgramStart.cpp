#include "platform/start/ProgramStart.h"

#include <iostream>
#include <stdexcept>
#include <string>

namespace qmv::platform {

void printProgramMessage(std::string_view program, std::string_view text) {
    std::string line;
    line.reserve(program.size() + text.size() + 3);
    line.append(program).append(": ").append(text).append("\n");
    // One write, so the line is not torn by another writer of standard error.
    std::cerr << line << std::flush;
}

int runWithSettings(std::string_view program,
                    const std::function<int(const RunEnvironment&)>& run) {
    try {
        return run(RunEnvironment::read());
    } catch (const std::runtime_error& error) {
        printProgramMessage(program, error.what());
        return kExitBadUsage;
    }
}

}  // namespace qmv::platform
