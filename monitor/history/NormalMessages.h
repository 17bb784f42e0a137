// The message-line texts that mean "no alarm": the status message "normal" of
// every language file, since a log may have been written in any of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmv::monitor::history {

std::vector<std::string> normalMessages(const std::filesystem::path& languageFolder);

}  // namespace qmv::monitor::history
