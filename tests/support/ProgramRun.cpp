/*
 * Starts a program as a child process with its standard output and standard error joined in one
 * pipe, and collects what it writes. The constructor builds the environment and spawns; waitFor
 * and finish then pull the output through readSome, which appends to output_. The pipe can also be
 * filled before the start, so that the child blocks in its first write until the test reads or
 * closes the output. finish reaps the child, and the destructor kills one that was not reaped.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace qmv::test {

namespace {
constexpr int kSilenceLimitMs = 30000;

// Writes into the pipe until it takes no more; the bytes written.
std::size_t fill(int fd) {
    // Non-blocking, so that a full pipe ends the loops with a failed write instead of hanging the
    // test.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t filled = 0;
    const std::string block(4096, '.');
    for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) {
        filled += static_cast<std::size_t>(n);
    }
    while (write(fd, ".", 1) == 1) ++filled;  // what a page no longer fills
    // The child inherits this same open pipe end, so the flag must go or its writes would fail
    // instead of blocking.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return filled;
}
}  // namespace

ProgramRun::ProgramRun(const std::string& program,
                       const std::map<std::string, std::string>& variables,
                       const std::vector<std::string>& arguments, bool fullOutput) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Applied after the inherited variables, so the caller's value wins for a name in both.
    for (const auto& [k, v] : variables) env[k] = v;
    std::vector<std::string> entries;
    for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
    std::vector<char*> envp;
    // The pointers lead into entries, which must not grow or change until the spawn is done.
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    if (fullOutput) filled_ = fill(pipeFds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, read reports the end once the child's side is closed too.
    close(pipeFds[1]);
    fd_ = pipeFds[0];
    if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
}

bool ProgramRun::waitUntilWriting() const {
    const std::string proc = "/proc/" + std::to_string(pid_);
    for (;;) {
        // The system call the program waits in, by number, and its first
        // argument, the descriptor; "running" while it runs.
        std::ifstream syscall(proc + "/syscall");
        std::string number;
        std::string fd;
        if (!(syscall >> number)) return false;  // ended and reaped
        syscall >> fd;
        if (number == std::to_string(SYS_write) && (fd == "0x1" || fd == "0x2")) return true;
        // "pid (name) state ...", the name possibly with blanks.
        std::ifstream stat(proc + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)),
                               std::istreambuf_iterator<char>());
        const auto close = line.rfind(") ");
        // A zombie keeps its /proc entry until it is reaped, so without this check the loop would
        // never end.
        if (close == std::string::npos || line.compare(close + 2, 1, "Z") == 0) return false;
    }
}

void ProgramRun::closeOutput() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool ProgramRun::readSome() {
    if (fd_ < 0) return false;
    // A program that stops talking is a failure, not a reason to hang.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, kSilenceLimitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    // The filler comes out of the pipe first and is dropped: with 5000 bytes left, a read of 4096
    // adds nothing, and the next one skips 904.
    const auto skipped = std::min(filled_, static_cast<std::size_t>(n));
    filled_ -= skipped;
    output_.append(buffer + skipped, static_cast<size_t>(n) - skipped);
    return true;
}

bool ProgramRun::waitFor(const std::string& text) {
    while (output_.find(text) == std::string::npos) {
        if (!readSome()) return false;
    }
    return true;
}

void ProgramRun::signal(int signalNumber) {
    if (pid_ > 0) kill(pid_, signalNumber);
}

int ProgramRun::finish() {
    while (readSome()) {
    }
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Marks the child as reaped, so that signal and the destructor leave its number alone and
        // a second finish returns the stored code.
        pid_ = -1;
    }
    return exitCode_;
}

}  // namespace qmv::test
