// The metrics file: replaced whole after every cycle, so the collector that
// reads it never sees half a file. A write that fails is said once, on the
// debugger output and on standard error, and tried again with the next text.
#pragma once

#include <filesystem>
#include <string_view>

namespace qmv::monitor {

class MetricsFile {
  public:
    explicit MetricsFile(std::filesystem::path path) : path_(std::move(path)) {}

    // True when the file now holds text.
    bool write(std::string_view text);
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool failing_ = false;  // the last write failed and that was said
};

}  // namespace qmv::monitor
