// The simulated PC's stand-in for the outside tool "CPAU.exe", which runs a
// program under another account. It knows two commands:
//   -u USER -p PASSWORD -ex PROGRAM -enc -file JOB   writes the job file
//   -dec -file JOB [-lwp]                             starts the job's program
// A switch's value is every word up to the next switch, joined by blanks, so
// a user name with blanks passed unquoted still arrives whole.
//
// The job file holds the account and the program, never the password: the
// simulated PC has no accounts to log on to. Every command line is kept in
// memory as given; the record file in the state folder holds them with the
// password masked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmv::machine {

class CpauStandIn {
  public:
    // recordFile: where the masked command lines are appended.
    explicit CpauStandIn(std::filesystem::path recordFile);

    // Runs one command line with the given working folder; true when the
    // command did its work.
    bool run(const std::string& commandLine, const std::filesystem::path& workingFolder);

    // Every command line it was started with, as given.
    const std::vector<std::string>& commandLines() const { return commandLines_; }
    struct Start {
        std::string user;
        std::string program;
    };
    // The programs the decoding command started.
    const std::vector<Start>& starts() const { return starts_; }

    // The command line with the password's words replaced by "********".
    static std::string masked(const std::string& commandLine);

  private:
    bool decode(const std::filesystem::path& job);
    void record(const std::string& line);

    std::filesystem::path recordFile_;
    std::vector<std::string> commandLines_;
    std::vector<Start> starts_;
};

}  // namespace qmv::machine
