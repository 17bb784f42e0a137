// What every program's main does the same way: the exit statuses that mean
// the same in each, a note or error as one line on standard error, and the
// run settings read, a bad one ending the program.
#pragma once

#include <functional>
#include <string_view>

#include "platform/system/RunEnvironment.h"

namespace qmv::platform {

// The program failed, with an error it showed or printed.
constexpr int kExitFailed = 1;
// What the program was given is wrong: its command line, a QMV_* value, the
// machine description.
constexpr int kExitBadUsage = 2;

// "PROGRAM: TEXT" on standard error, written as one line.
void printProgramMessage(std::string_view program, std::string_view text);

// Reads the run settings and runs the program on them. A bad setting, or a
// std::runtime_error the run lets escape (a machine description that cannot
// be read), is printed and ends the program with kExitBadUsage.
int runWithSettings(std::string_view program, const std::function<int(const RunEnvironment&)>& run);

}  // namespace qmv::platform
