// The data log: comma-separated lines of the shown readings, in files named
// after the day they were started, beside the program (or, when its folder is
// read-only, in the user's state folder: DataLogFolder.h). One line every
// "Record Time" minutes and one per alarm event; a file is given up after
// "Max Record Time" days. Files are opened and closed for every line; a
// file moved or deleted meanwhile is made again with its heading. Each line
// lands whole or not at all: a line that finds the disk full is cut back off
// the file, and logging goes on once there is room again.
#pragma once

#include <filesystem>
#include <string>

#include "monitor/forms/MainFormDesign.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/settings/MessageTables.h"
#include "platform/clock/Clock.h"
#include "platform/system/Host.h"

namespace qmv::monitor {

class DataLog {
  public:
    DataLog(TMainFormDesign& form, const AppSettings& settings, const LanguageTables& tables,
            const platform::Host& host, const platform::Clock& clock);

    // First step of every monitor cycle: follows "Enable" with LogTimer and
    // gives the file up when its period has run out.
    void housekeeping();
    // Appends one line of the values as shown; starts a file when none is
    // current. Lines that cannot be written are dropped (the debug output
    // says when that starts and ends).
    void writeLine();
    void LogTimerTimer() { writeLine(); }

    // LogTimer's period for the "Record Time" setting.
    static std::uint32_t recordInterval(const AppSettings& settings);

    const std::string& LogFileName() const { return logFileName_; }

  private:
    void startNewFile();
    // Appends one row; false when it did not land.
    bool writeRow(const std::string& row);
    static std::string fileNameFor(const std::filesystem::path& folder,
                                   const platform::LocalTime& day, int index);
    std::string line(const platform::LocalTime& now) const;
    // Days since 1899-12-30, with the time of day as the fraction.
    double now() const;

    TMainFormDesign& form_;
    const AppSettings& settings_;
    const LanguageTables& tables_;
    const platform::Host& host_;
    const platform::Clock& clock_;
    std::string logFileName_;
    double logPeriodStart_ = 0;
    // The last row stayed half written in the file (it could not be cut off).
    bool rowTorn_ = false;
    // Rows are being lost (said once in the debug output, as is the end of it).
    bool failing_ = false;
};

}  // namespace qmv::monitor
