// Runs the monitor program as a child process with a chosen environment and
// collects what it prints.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qmv::test {

class ProgramRun {
  public:
    // Starts the program; variables add to or replace the test's environment.
    // With fullOutput the pipe of its output is filled to the brim first, so
    // that its first write waits until the test reads (finish reads it all;
    // the filling is not part of output()).
    ProgramRun(const std::string& program, const std::map<std::string, std::string>& variables,
               const std::vector<std::string>& arguments = {}, bool fullOutput = false);
    ~ProgramRun();

    // Reads output until the text appears or the program ends; true if seen.
    bool waitFor(const std::string& text);
    void signal(int signalNumber);
    // Waits until the program waits in a write to its (full) output: true,
    // or false when it ended first.
    bool waitUntilWriting() const;
    // Stops reading: the program's next write finds no reader.
    void closeOutput();
    // Waits for the end; returns the exit code (-1 when killed by a signal).
    int finish();
    const std::string& output() const { return output_; }

  private:
    bool readSome();
    int pid_ = -1;
    int fd_ = -1;
    int exitCode_ = -1;
    std::string output_;
    std::size_t filled_ = 0;  // bytes of fillOutput still at the front of the pipe
};

}  // namespace qmv::test
