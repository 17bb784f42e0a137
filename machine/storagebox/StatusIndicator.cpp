/*
 * Keeps a table of byte registers and logs each write with its virtual time, in memory and, when a
 * path is set, in a file. Reads come straight from the table.
 */
#include "machine/storagebox/StatusIndicator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qmv::machine {

namespace {
constexpr size_t kSignatureSize = 8;
}

StatusIndicator::StatusIndicator(const SimulatedTime& time, const std::string& signature)
    : time_(time) {
    // A longer signature is cut at eight characters.
    for (size_t i = 0; i < kSignatureSize; ++i) {
        registers_[kSignatureRegister + i] =
            i < signature.size() ? static_cast<uint8_t>(signature[i]) : ' ';
    }
}

bool StatusIndicator::writeByteData(uint8_t command, uint8_t data) {
    // The signature is read-only.
    if (command < kSignatureRegister) registers_[command] = data;
    // Writes to the signature registers are logged and acknowledged as well, though they change
    // nothing.
    writes_.push_back({time_.nowMs(), command, data});
    if (!recordFile_.empty()) {
        // With the error code a folder that cannot be made does not throw, and the write still
        // succeeds.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(recordFile_).parent_path(), ec);
        std::ofstream out(recordFile_, std::ios::app);
        out << writes_.back().atMs << ' ' << int(command) << ' ' << int(data) << '\n';
    }
    return true;
}

void StatusIndicator::reset() {
    std::fill(registers_.begin(), registers_.begin() + kSignatureRegister, uint8_t{0});
}

bool StatusIndicator::readByteData(uint8_t command, uint8_t& data) {
    data = registers_[command];
    return true;
}

}  // namespace qmv::machine
