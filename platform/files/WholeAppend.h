// Appending records to a file so that each one lands whole or not at all: a
// write cut short (a full disk, a file-size limit) is cut back off the file,
// so the next record never continues a torn one.
#pragma once

#include <filesystem>
#include <string_view>

namespace qmv::platform {

// What became of one appended record.
enum class AppendResult {
    Written,
    // Nothing of the record is in the file.
    NotWritten,
    // Part of the record stayed in the file and could not be cut off: the
    // next record should start on a line of its own.
    Torn,
};

// Appends data to the file at path, creating it (mode 0666 less the umask)
// when missing. error is set to the errno value of a failure.
AppendResult appendWhole(const std::filesystem::path& path, std::string_view data, int& error);

}  // namespace qmv::platform
