// Where the history's rows come from: every data log file in the log's
// folder, then the running session's samples newer than the newest row.
#pragma once

#include <filesystem>
#include <vector>

#include "monitor/history/LogFiles.h"
#include "monitor/history/SessionBuffer.h"

namespace qmv::monitor::history {

// Rows oldest first. The session's samples are left out when none is given.
LogRead readHistory(const std::filesystem::path& logFolder, const SessionBuffer* session);

// Puts rows of several files in time order (a clock set back keeps its order).
void sortByTime(std::vector<LogRow>& rows);

}  // namespace qmv::monitor::history
