// The data log: file names and periods, the line's fields under the locale's
// separators, and how LogTimer's period follows "Record Time" and alarm lines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>

#include "platform/debug/DebugOutput.h"
#include "tests/monitor/engine/CycleFixture.h"

namespace qmv::monitor {
namespace {

using test_support::Deg;
using test_support::readFile;
using test_support::U;

// Clock and timer periods are in milliseconds, so a day is 86400000.
constexpr int64_t kMinute = 60000;
constexpr int64_t kDay = 24 * 60 * kMinute;

// Logging with a CPU and a system temperature is switched on here, and tests add what else they
// need. A cycle run has to come before log.writeLine(), while a DataLog made inside a test stands
// outside the cycle and gets its housekeeping() call by hand.
class DataLogTest : public test_support::CycleFixture {
  protected:
    DataLogTest() {
        settings.LogEnable = true;
        settings.TemperatureMonitorEnable = true;
        settings.CpuAlarmEnable = true;
        now.cpu = Deg::of(40);
        now.sys = Deg::of(41);
    }

    std::filesystem::path programFolder() const { return host.program.parent_path(); }

    // The index counts the files of one day from 000. The name is 19 characters long for a
    // four-digit year, well inside the buffer.
    std::string nameFor(const platform::LocalTime& t, int index) const {
        char name[32];
        std::snprintf(name, sizeof name, "QMV%04d%02d%02d-%03d.csv", t.year, t.month, t.day, index);
        return name;
    }

    // Only rows ended by CR LF are returned. A cut-off row at the end of the file is silently left
    // out, so a test that cares about one must compare lengths too. A file that does not exist
    // gives an empty list.
    std::vector<std::string> lines(const std::string& name) const {
        std::vector<std::string> out;
        const std::string text = readFile(programFolder() / name);
        for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            out.push_back(text.substr(at, end - at));
        }
        return out;
    }
};

TEST_F(DataLogTest, EachRunStartsTheNextFileOfTheDayWithTheHeading) {
    const auto today = p.clock.localTime();
    cycle.run();
    log.writeLine();
    EXPECT_EQ(log.LogFileName(), (programFolder() / nameFor(today, 0)).string());

    // A second run of the program on the same day.
    DataLog second{form, settings, tables, host, p.clock};
    // The second log finds file 000 of the same day in the folder and must go on to 001, leaving
    // the first file with its heading and one line.
    second.housekeeping();
    second.writeLine();
    EXPECT_EQ(second.LogFileName(), (programFolder() / nameFor(today, 1)).string());
    for (int index : {0, 1}) {
        const auto text = lines(nameFor(today, index));
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(text[0], tables.message(110));
    }
}

TEST_F(DataLogTest, LineHoldsTheShownValuesWithLocaleSeparators) {
    host.dateSep = "-";
    host.timeSep = ".";
    state.ChipCode = 0xC1;
    settings.VoltageMonitorEnable = settings.FanMonitorEnable = true;
    now.v33 = test_support::F::of(3.31f);
    now.v5 = test_support::F::of(5.02f);
    now.v12 = test_support::F::of(12.5f);
    now.vcore = test_support::F::of(1.2f);
    cycle.run();
    // Commas inside the message would add columns to the row, so they are dropped: "a,b,,c" is
    // logged as "abc".
    form.Message_Lbl->setCaption("a,b,,c");
    log.writeLine();
    const auto t = p.clock.localTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d,%02d.%02d.%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    const auto text = lines(nameFor(t, 0));
    ASSERT_EQ(text.size(), 2u);
    // The fans are monitored but were never given a reading, so they show as "--". Voltages have
    // two decimals, which turns 12.5 into 12.50.
    EXPECT_EQ(text[1], std::string(stamp) + ",40,41,--,--,3.31,5.02,12.50,1.20,abc");
}

TEST_F(DataLogTest, RecordTimeZeroWritesOnlyAlarmLines) {
    settings.RecordTime = 0;
    // The setting was changed directly, so the timer has to be given the matching interval by
    // hand.
    form.LogTimer->setInterval(DataLog::recordInterval(settings));
    now.cpu = Deg::of(99);
    // Three hot cycles leave a single alarm line, and the ten minutes after them add no regular
    // one.
    for (int n = 0; n < 3; ++n) cycle.run();
    p.app.runFor(10 * kMinute);
    EXPECT_EQ(lines(nameFor(p.clock.localTime(), 0)).size(), 2u);  // heading, alarm line
}

TEST_F(DataLogTest, RecordTimeOneWritesEveryMinuteAndAlarmLinesRestartThePeriod) {
    settings.RecordTime = 1;
    form.LogTimer->setInterval(DataLog::recordInterval(settings));
    cycle.run();
    p.app.runFor(3 * kMinute);  // lines at 1, 2, 3 minutes
    const std::string name = nameFor(p.clock.localTime(), 0);
    // The heading and three regular lines.
    EXPECT_EQ(lines(name).size(), 4u);
    p.app.runFor(kMinute / 2);
    cycle.fireAlarmChannels("12");  // an alarm line at 3.5 minutes
    // This stops one millisecond before 4.5 minutes. The fifth row is the alarm line; had it not
    // restarted the period, a regular line at 4 minutes would make six.
    p.app.runFor(kMinute - 1);
    EXPECT_EQ(lines(name).size(), 5u);  // no regular line at 4 minutes
    p.app.runFor(1);
    EXPECT_EQ(lines(name).size(), 6u);  // but at 4.5
}

TEST_F(DataLogTest, MaxRecordTimeOneStartsAFileDatedWhenThePeriodRanOut) {
    settings.MaxRecordTime = 1;
    cycle.run();
    log.writeLine();
    const std::string first = log.LogFileName();
    // One minute short of a full day the old file is still in use. The further minute below
    // reaches exactly 24 hours, and that is already enough for a new file. Its date is the new
    // day's, so its index is 000 again.
    p.clock.advance(kDay - kMinute);
    cycle.run();
    log.writeLine();
    EXPECT_EQ(log.LogFileName(), first);
    p.clock.advance(kMinute);
    cycle.run();
    log.writeLine();
    EXPECT_EQ(log.LogFileName(), (programFolder() / nameFor(p.clock.localTime(), 0)).string());
    EXPECT_NE(log.LogFileName(), first);
}

TEST_F(DataLogTest, MaxRecordTimeOfZeroOrLessKeepsOneFile) {
    for (int days : {0, -1}) {
        SCOPED_TRACE(days);
        settings.MaxRecordTime = days;
        DataLog kept{form, settings, tables, host, p.clock};
        kept.housekeeping();
        kept.writeLine();
        const std::string first = kept.LogFileName();
        // Taken literally, a period of zero or less would have run out at each of these
        // housekeeping calls. The one file must instead collect the heading, the first line and
        // these three, five rows in all.
        for (int n = 0; n < 3; ++n) {
            p.clock.advance(kMinute);
            kept.housekeeping();
            kept.writeLine();
        }
        EXPECT_EQ(kept.LogFileName(), first);
        // lines() puts the program folder in front, so it is handed the bare file name.
        EXPECT_EQ(lines(std::filesystem::path(first).filename().string()).size(), 5u);
    }
}

TEST_F(DataLogTest, FileMovedOrDeletedIsMadeAgainWithItsHeading) {
    cycle.run();
    log.writeLine();
    const std::filesystem::path name = log.LogFileName();
    // No cycle runs between the rename and the next lines, so writeLine() itself has to notice
    // that the file is gone. The rows go to the old name and the moved file keeps its two.
    std::filesystem::rename(name, programFolder() / "moved.csv");
    log.writeLine();
    log.writeLine();
    EXPECT_EQ(log.LogFileName(), name.string());
    const auto text = lines(name.filename().string());
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], tables.message(110));
    EXPECT_EQ(lines("moved.csv").size(), 2u);
}

TEST_F(DataLogTest, SwitchingLoggingOffAndOnStartsANewFile) {
    cycle.run();
    log.writeLine();
    settings.LogEnable = false;
    cycle.run();
    // Switching off clears the name and stops the timer. Switching on again picks the next free
    // index, so the line written in between is in neither file.
    EXPECT_TRUE(log.LogFileName().empty());
    EXPECT_FALSE(form.LogTimer->enabled());
    log.writeLine();  // lost: logging is off
    settings.LogEnable = true;
    cycle.run();
    log.writeLine();
    const auto today = p.clock.localTime();
    EXPECT_EQ(lines(nameFor(today, 0)).size(), 2u);
    EXPECT_EQ(lines(nameFor(today, 1)).size(), 2u);
}

// An installed program folder is read-only: the log goes to the user's state
// folder instead. The folder has no write bit at all, which counts for root
// too (the tests run as root in CI).
TEST_F(DataLogTest, ReadOnlyProgramFolderLogsToTheUsersStateFolder) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::filesystem::path expected;  // relative to the temporary folder; empty: nothing
    };
    // An absolute XDG_STATE_HOME comes first, then .local/state under HOME; a relative one is
    // passed over. Where neither gives a usable folder, the log has no name and reports nothing.
    const Case cases[] = {
        {"state home", {{"XDG_STATE_HOME", (folder / "state").string()}}, "state/qmv-orvesta"},
        {"home only", {{"HOME", (folder / "home").string()}}, "home/.local/state/qmv-orvesta"},
        {"relative state home is ignored",
         {{"XDG_STATE_HOME", "state"}, {"HOME", (folder / "home").string()}},
         "home/.local/state/qmv-orvesta"},
        {"no state home", {}, ""},
        {"state home is a file", {{"XDG_STATE_HOME", (folder / "file").string()}}, ""},
    };
    // A plain file stands where the last case wants a folder, so the log folder can't be made
    // below it.
    std::ofstream(folder / "file") << "x";
    std::vector<std::string> debug;
    // The sink refers to the local vector by reference, so the previous one must be put back
    // before the test ends.
    const auto previous =
        platform::setDebugSink([&](std::string_view text) { debug.emplace_back(text); });
    ASSERT_EQ(::chmod(programFolder().c_str(), 0555), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders left by an earlier case would hold a file of the same day, and the next log
        // would then get index 001 and not the expected 000.
        std::filesystem::remove_all(folder / "state");
        std::filesystem::remove_all(folder / "home");
        debug.clear();
        host.env = c.env;
        DataLog fresh{form, settings, tables, host, p.clock};
        fresh.housekeeping();
        fresh.writeLine();
        fresh.writeLine();
        if (c.expected.empty()) {
            EXPECT_TRUE(fresh.LogFileName().empty());
            EXPECT_TRUE(debug.empty());
            continue;
        }
        const std::filesystem::path logFolder = folder / c.expected;
        const std::string name = (logFolder / nameFor(p.clock.localTime(), 0)).string();
        EXPECT_EQ(fresh.LogFileName(), name);
        const std::string text = readFile(name);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);  // heading and two lines
        // The place of the log is reported once, although two lines were written.
        EXPECT_EQ(debug, std::vector<std::string>{"Data log: " + name});
        // Made private to the user, as the state folder's rules ask.
        EXPECT_EQ(std::filesystem::status(logFolder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
    ::chmod(programFolder().c_str(), 0755);
    platform::setDebugSink(previous);
    EXPECT_TRUE(std::filesystem::is_empty(programFolder()));
    EXPECT_TRUE(p.ui.boxes.empty());
}

TEST_F(DataLogTest, UnwritableFolderDropsLinesSilently) {
    // The folder is changed before the cycle runs, so that it is in place when the log looks for
    // somewhere to write. The log must not create the missing program folder.
    host.program = folder / "missing" / "QMV ORVESTA";
    cycle.run();
    log.writeLine();
    log.writeLine();
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    EXPECT_TRUE(p.ui.boxes.empty());
}

// The file-size limit stands in for a full disk: a write runs up to it and
// stops short, and the next finds no room at all. It is set in a child so that
// nothing else of the test run meets it.
TEST_F(DataLogTest, FullDiskLeavesOnlyWholeRowsAndLoggingResumesWithRoom) {
    // The cycle runs before the fork, so the child starts with a log that is ready to write. Clock
    // steps and file limits in the child do not reach the parent.
    cycle.run();
    const std::string name = nameFor(p.clock.localTime(), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the limit raises SIGXFSZ, which would end the child. Ignored, it lets the write
        // fail with an error that the log has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        log.writeLine();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // The first line has created the file, so its size can be taken here. A row has ten commas
        // and fourteen digits of date and time alone, so 20 bytes can't hold one and the write
        // stops in the middle. The hard limit is kept, or the soft one could not be raised again
        // afterwards.
        const rlimit full{
            static_cast<rlim_t>(std::filesystem::file_size(programFolder() / name) + 20),
            limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
        // These three lines meet the full disk and are lost. The two written after the limit is
        // lifted must start on a clean row.
        for (int n = 0; n < 3; ++n) {
            p.clock.advance(1000);
            log.writeLine();
        }
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (int n = 0; n < 2; ++n) {
            p.clock.advance(1000);
            log.writeLine();
        }
        ::_exit(0);
    }
    int status = 0;
    // A failed check in the child would not count in this process, so the child only writes and
    // the parent judges the file it left.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string text = readFile(programFolder() / name);
    const auto rows = lines(name);
    ASSERT_EQ(rows.size(), 4u) << text;  // heading, one line before and two after
    EXPECT_EQ(rows[0], tables.message(110));
    for (size_t n = 1; n < rows.size(); ++n) {
        // Ten commas separate the eleven columns. A torn row joined to the next one would still
        // end in CR LF but have more commas.
        EXPECT_EQ(std::count(rows[n].begin(), rows[n].end(), ','), 10) << rows[n];
    }
    // lines() leaves out an unfinished last row, so the row lengths, with two bytes for each line
    // end, are added up and compared with the size of the whole file.
    size_t length = 0;
    for (const auto& row : rows) length += row.size() + 2;
    EXPECT_EQ(length, text.size()) << text;  // nothing after the last whole row
}

}  // namespace
}  // namespace qmv::monitor
