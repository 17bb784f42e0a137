/*
 * Joins the log files' rows and the running session's samples into one list, oldest first.
 */
#include "monitor/history/HistorySource.h"

#include <algorithm>

#include "monitor/history/ChartModel.h"

namespace qmv::monitor::history {

void sortByTime(std::vector<LogRow>& rows) {
    // The stable sort keeps rows of the same second in file and line order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LogRow& a, const LogRow& b) { return a.time < b.time; });
}

LogRead readHistory(const std::filesystem::path& logFolder, const SessionBuffer* session) {
    LogRead read = readLogFiles(logFilesIn(logFolder));
    sortByTime(read.rows);
    if (session) {
        // These rows are appended without another sort, which relies on since returning later
        // samples in time order.
        auto newer = session->since(newestTime(read.rows));
        read.rows.insert(read.rows.end(), std::make_move_iterator(newer.begin()),
                         std::make_move_iterator(newer.end()));
    }
    return read;
}

}  // namespace qmv::monitor::history
