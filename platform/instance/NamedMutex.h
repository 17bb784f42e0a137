// A machine-wide named mutex: held by one process at a time across all
// users, released when the holder ends. Backed by an abstract Unix socket
// name, which the kernel frees with the process.
#pragma once

#include <memory>
#include <string>

namespace qmv::platform {

class NamedMutex {
  public:
    enum class Result { Created, AlreadyExists, Failed };

    // Creates the mutex, or reports that another holder has it.
    static std::unique_ptr<NamedMutex> create(const std::string& name, Result& result);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

  private:
    explicit NamedMutex(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace qmv::platform
