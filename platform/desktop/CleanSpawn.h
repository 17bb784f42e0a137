// Starting a child program the way every child of ours starts: with an empty
// signal mask and the default action for every signal, whatever the program
// holds back or ignores for itself (a blocked mask and ignored signals are
// otherwise inherited through exec, and the child would shrug off Ctrl-C,
// logout and closed pipes).
#pragma once

#include <sys/types.h>

namespace qmv::platform {

// Starts program (searched in PATH) with argv in a session of its own; the
// child's id, or -1 with error set to the reason (an errno value).
pid_t spawnInOwnSession(const char* program, char* const argv[], int& error);

}  // namespace qmv::platform
