// The data log's files in a folder, and reading them back into rows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/history/LogRow.h"

namespace qmv::monitor::history {

// Whether a file name has the data log's form "QMVyyyymmdd-nnn.csv".
bool isLogFileName(const std::string& name);

// Every data log file in the folder, oldest first (by date, then index).
// Empty when the folder cannot be read.
std::vector<std::filesystem::path> logFilesIn(const std::filesystem::path& folder);

struct LogRead {
    std::vector<LogRow> rows;             // in the order of the files and their lines
    std::size_t skippedRows = 0;          // broken or foreign lines, not counting headings
    std::vector<std::string> unreadable;  // files that could not be opened
};

// Appends the rows of one file. The first line is the heading when it is no
// data line (its text comes from the language of the writer).
void readLogFile(const std::filesystem::path& file, LogRead& into);

LogRead readLogFiles(const std::vector<std::filesystem::path>& files);

}  // namespace qmv::monitor::history
