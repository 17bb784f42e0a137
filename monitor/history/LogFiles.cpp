/*
 * Finds data log files by the form of their names and parses their lines into one LogRead.
 * readLogFile only appends to the result it is given, so readLogFiles gathers a whole folder by
 * passing the same one along. A file that cannot be opened is noted and the next one is read.
 */
#include "monitor/history/LogFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace qmv::monitor::history {

namespace {

constexpr std::string_view kPrefix = "QMV";
constexpr std::string_view kSuffix = ".csv";
constexpr std::size_t kDateDigits = 8;
constexpr std::size_t kIndexDigits = 3;

bool allDigits(std::string_view text) {
    // The cast matters because isdigit is undefined for negative char values other than EOF.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

bool isLogFileName(const std::string& name) {
    const std::string_view n = name;
    // The length test, 3 + 8 + 1 + 3 + 4 = 19 characters, comes first and makes the fixed offsets
    // below valid.
    if (n.size() != kPrefix.size() + kDateDigits + 1 + kIndexDigits + kSuffix.size()) return false;
    if (!n.starts_with(kPrefix) || !n.ends_with(kSuffix)) return false;
    const std::string_view date = n.substr(kPrefix.size(), kDateDigits);
    const std::string_view index = n.substr(kPrefix.size() + kDateDigits + 1, kIndexDigits);
    // Only digits are checked, not the calendar, so a date part of 20249999 passes.
    return allDigits(date) && n[kPrefix.size() + kDateDigits] == '-' && allDigits(index);
}

std::vector<std::filesystem::path> logFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (isLogFileName(it->path().filename().string()) && it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    // The names sort as their date and index do.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return files;
}

void readLogFile(const std::filesystem::path& file, LogRead& into) {
    std::error_code error;
    std::ifstream in(file, std::ios::binary);
    // On some platforms a directory opens as a stream without an error, so it is tested
    // separately.
    if (!in || std::filesystem::is_directory(file, error)) {
        into.unreadable.push_back(file.string());
        return;
    }
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        auto row = parseLogRow(line);
        if (row) {
            into.rows.push_back(std::move(*row));
        } else if (!first && line != "\r" && !line.empty()) {
            // A first line that does not parse is taken as the heading and not counted. Binary
            // mode keeps the carriage return, so a blank line of a CRLF file arrives as "\r".
            ++into.skippedRows;
        }
        first = false;
    }
}

LogRead readLogFiles(const std::vector<std::filesystem::path>& files) {
    LogRead read;
    for (const auto& file : files) readLogFile(file, read);
    return read;
}

}  // namespace qmv::monitor::history
