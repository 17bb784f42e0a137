// Runs the monitor program as a child process with a chosen environment and
// collects what it prints.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qmv::test {

class ProgramRun {
  public:
    // Starts the program; variables add to or replace the test's environment.
    ProgramRun(const std::string& program, const std::map<std::string, std::string>& variables,
               const std::vector<std::string>& arguments = {});
    ~ProgramRun();

    // Reads output until the text appears or the program ends; true if seen.
    bool waitFor(const std::string& text);
    void signal(int signalNumber);
    // Waits for the end; returns the exit code (-1 when killed by a signal).
    int finish();
    const std::string& output() const { return output_; }

  private:
    bool readSome();
    int pid_ = -1;
    int fd_ = -1;
    int exitCode_ = -1;
    std::string output_;
};

}  // namespace qmv::test
