// The general error class of the platform: handlers that reach the message
// loop show its message in a message box; during start-up it ends the program.
#pragma once

#include <stdexcept>
#include <string>

namespace qmv::platform {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Raised by the number conversions when a text is not a valid integer.
class ConvertError : public Exception {
  public:
    using Exception::Exception;
};

// Raised by the INI class when the file cannot be written.
class IniFileError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace qmv::platform
