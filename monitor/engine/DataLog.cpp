/*
 * Appends the captions shown on the main form as comma-separated rows to a numbered file. An empty
 * logFileName_ is the signal between the methods: housekeeping clears it when logging is off or
 * the period is over, and the next writeLine then has startNewFile choose a name. Headings and
 * rows both go through writeRow, which keeps the outcome in rowTorn_ and failing_ for the row
 * after it.
 */
#include "monitor/engine/DataLog.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "monitor/engine/DataLogFolder.h"
#include "monitor/engine/MonitorItems.h"
#include "platform/debug/DebugOutput.h"
#include "platform/files/WholeAppend.h"

namespace qmv::monitor {

namespace {

constexpr int kMsgLogHeading = 110;
constexpr int kMsgLeftOutOfLog = 142;
constexpr int kLastFileIndex = 999;
constexpr std::uint32_t kMsPerMinute = 60000;
constexpr const char kLineEnd[] = "\r\n";
constexpr const char kFieldSeparator[] = ",";
// Day 0 of the date-time the period start is counted in: 1899-12-30.
constexpr int kDaysFrom1899To1970 = 25569;
constexpr double kSecondsPerDay = 86400.0;

std::string twoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string withoutAll(std::string text, const std::string& removed) {
    // An empty search text would be found at every position and erasing it changes nothing, so the
    // loop below would not end.
    if (removed.empty()) return text;
    // The search resumes at the cut, not before it: taking "ab" out of "aabb" leaves "ab".
    for (auto at = text.find(removed); at != std::string::npos; at = text.find(removed, at)) {
        text.erase(at, removed.size());
    }
    return text;
}

}  // namespace

DataLog::DataLog(TMainFormDesign& form, const AppSettings& settings, const LanguageTables& tables,
                 const platform::Host& host, const platform::Clock& clock)
    : form_(form), settings_(settings), tables_(tables), host_(host), clock_(clock) {}

// 5 minutes give 300000 ms. The product is 32-bit unsigned, so 71582 minutes is the longest
// setting that fits before it wraps.
std::uint32_t DataLog::recordInterval(const AppSettings& settings) {
    return static_cast<std::uint32_t>(settings.RecordTime) * kMsPerMinute;
}

// Counts in local time: noon on the day after the 1970 epoch gives 1 + 25569 + 0.5 = 25570.5.
double DataLog::now() const {
    using namespace std::chrono;
    const platform::LocalTime t = clock_.localTime();
    const sys_days day = year{t.year} / month{static_cast<unsigned>(t.month)} /
                         std::chrono::day{static_cast<unsigned>(t.day)};
    const double seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
    return day.time_since_epoch().count() + kDaysFrom1899To1970 + seconds / kSecondsPerDay;
}

void DataLog::housekeeping() {
    if (!settings_.LogEnable) {
        form_.LogTimer->setEnabled(false);
        logFileName_.clear();
        return;
    }
    form_.LogTimer->setEnabled(true);
    const double today = now();
    // A period of 0 days or less never runs out.
    if (settings_.MaxRecordTime > 0 &&
        (today - logPeriodStart_ >= settings_.MaxRecordTime || logFileName_.empty())) {
        // While no file is current the start moves along with every cycle, so the period counts
        // from about when a file is begun. With a setting of 7, a period started at 45000.5 ends
        // in the first cycle at or after 45007.5.
        logPeriodStart_ = today;
        logFileName_.clear();
    }
}

std::string DataLog::fileNameFor(const std::filesystem::path& folder,
                                 const platform::LocalTime& day, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "QMV%04d%02d%02d-%03d.csv", day.year, day.month, day.day,
                  index);
    return (folder / name).string();
}

void DataLog::startNewFile() {
    if (!settings_.LogEnable) return;
    const std::filesystem::path folder = dataLogFolder(host_);
    if (folder.empty()) return;
    const platform::LocalTime today = clock_.localTime();
    for (int index = 0; index <= kLastFileIndex; ++index) {
        const std::string name = fileNameFor(folder, today, index);
        std::error_code ignored;
        // A name that cannot be checked counts as free, as exists then returns false. With -000
        // and -001 present the loop takes -002; with every index up to -999 taken, logFileName_
        // stays empty and writeLine drops the row.
        if (std::filesystem::exists(name, ignored)) continue;
        logFileName_ = name;
        rowTorn_ = false;
        platform::outputDebugString("Data log: " + name);
        form_.LogTimer->setInterval(recordInterval(settings_));
        return;
    }
}

bool DataLog::writeRow(const std::string& row) {
    // After a row that stayed half written, start on a line of its own.
    const std::string text = rowTorn_ ? kLineEnd + row : row;
    int error = 0;
    const platform::AppendResult result = platform::appendWhole(logFileName_, text, error);
    const bool written = result == platform::AppendResult::Written;
    rowTorn_ = result == platform::AppendResult::Torn;
    // Equal values mean a change: a row written while failing_ is set ends the losses, a row lost
    // while it is clear starts them. Further rows with the same outcome say nothing.
    if (written == failing_) {
        failing_ = !written;
        platform::outputDebugString(written ? "Data log: writing again to " + logFileName_
                                            : "Data log: lines lost: " + logFileName_ + ": " +
                                                  std::strerror(error));
    }
    return written;
}

std::string DataLog::line(const platform::LocalTime& t) const {
    const std::string dateSep = host_.dateSeparator();
    const std::string timeSep = host_.timeSeparator();
    const std::string date =
        std::to_string(t.year) + dateSep + twoDigits(t.month) + dateSep + twoDigits(t.day);
    const std::string time =
        twoDigits(t.hour) + timeSep + twoDigits(t.minute) + timeSep + twoDigits(t.second);
    // The heading comes from the message tables, so a change of order or number here needs the
    // same change there.
    const std::string fields[] = {
        date,
        time,
        form_.CPUTemperture_Lbl->caption(),
        form_.SYSTemperture_Lbl->caption(),
        form_.FAN1RPM_Lbl->caption(),
        form_.FAN2RPM_Lbl->caption(),
        form_.V3_Lbl->caption(),
        form_.V5_Lbl->caption(),
        form_.V12_Lbl->caption(),
        form_.VCore_Lbl->caption(),
        withoutAll(form_.Message_Lbl->caption(), tables_.message(kMsgLeftOutOfLog)),
    };
    std::string text;
    for (const auto& field : fields) {
        if (!text.empty() || &field != &fields[0]) text += kFieldSeparator;
        text += field;
    }
    return text + kLineEnd;
}

void DataLog::writeLine() {
    if (logFileName_.empty()) startNewFile();
    if (logFileName_.empty()) return;
    // A file moved or deleted meanwhile comes back under its name, heading
    // first; so does one whose heading found no room.
    std::error_code error;
    const auto size = std::filesystem::file_size(logFileName_, error);
    if (error || size == 0) {
        // A missing or empty file holds no torn row, so the heading must not be preceded by a line
        // end.
        rowTorn_ = false;
        if (!writeRow(tables_.message(kMsgLogHeading) + kLineEnd)) return;
    }
    writeRow(line(clock_.localTime()));
}

}  // namespace qmv::monitor
