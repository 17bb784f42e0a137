/*
 * Builds spawn attributes that give the child a new session and reset signal handling, then starts
 * it with this process's environment.
 */
#include "platform/desktop/CleanSpawn.h"

#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace qmv::platform {

pid_t spawnInOwnSession(const char* program, char* const argv[], int& error) {
    posix_spawnattr_t attributes;
    if ((error = posix_spawnattr_init(&attributes)) != 0) return -1;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and default set stored above take effect only with their flags; SETSID puts the
    // child outside this terminal's session.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    error = posix_spawnp(&pid, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

}  // namespace qmv::platform
