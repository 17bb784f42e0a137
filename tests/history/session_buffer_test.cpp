/*
 * Checks the in-memory samples of the running session and how they join the logged history.
 * SessionBuffer holds a bounded run of rows, and readHistory reads the CSV files of a folder and
 * then appends the buffered rows that are newer than the last logged one. The samples' cells come
 * from caption texts through cellFromCaption, which must give the same states and the same numbers
 * as a log line would, or the two sources would not fit together in one series.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "monitor/history/HistorySource.h"
#include "monitor/history/SessionBuffer.h"
#include "tests/support/TempFolder.h"

namespace qmv::monitor::history {
namespace {

// Sets the time and the first cell; the other cells keep LogRow's defaults, as the tests here
// don't look at them.
LogRow sample(LocalSeconds time, double cpu) {
    LogRow row;
    row.time = time;
    row.cells[0] = {CellState::Value, cpu};
    return row;
}

TEST(SessionBuffer, KeepsOnlyTheNewestSamplesUpToItsCapacity) {
    SessionBuffer buffer(3);
    // Five samples go into room for three, so times 1 and 2 are pushed out and 3, 4 and 5 remain.
    for (int t = 1; t <= 5; ++t) buffer.add(sample(t, t * 10));
    EXPECT_EQ(buffer.size(), 3u);
    const auto all = buffer.since(0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().time, 3);
    EXPECT_EQ(all.back().time, 5);
    // The bound is exclusive: of times 3, 4 and 5, since(4) gives just 5.
    EXPECT_EQ(buffer.since(4).size(), 1u);
}

TEST(SessionBuffer, AddsToTheLogOnlyWhatCameAfterItsNewestRow) {
    test::TempFolder folder;
    // 2012-03-05 10:00:00 and 10:01:00
    folder.write("QMV20120305-000.csv",
                 "Date\r\n2012/03/05,10:00:00,40,35,2500,--,3.30,--,12.10,1.20,\r\n"
                 "2012/03/05,10:01:00,41,35,2500,--,3.30,--,12.10,1.20,\r\n");
    // Equals 10:01:00, the second row of the file. A buffered sample at this very second must be
    // left out, or the moment would appear twice.
    const LocalSeconds lastRow = 15404LL * 86400 + 10 * 3600 + 60;
    SessionBuffer buffer;
    buffer.add(sample(lastRow - 1, 1));
    buffer.add(sample(lastRow, 2));
    buffer.add(sample(lastRow + 1, 3));
    const LogRead read = readHistory(folder.path(), &buffer);
    // Two rows from the file plus the sample one second later; the heading line gives no row.
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(read.rows[2].cells[0].value, 3);
}

TEST(SessionBuffer, ReadsCaptionsAsTheLogWouldHoldThem) {
    EXPECT_EQ(cellFromCaption("42").state, CellState::Value);
    EXPECT_DOUBLE_EQ(cellFromCaption("12.05").value, 12.05);
    EXPECT_EQ(cellFromCaption("Err").state, CellState::Failed);
    EXPECT_EQ(cellFromCaption("--").state, CellState::Absent);
    EXPECT_EQ(cellFromCaption("").state, CellState::Absent);
}

TEST(CellFromCaption, ReadsNumbersAsFromCharsDoesAndTheTokensAsTheirStates) {
    // The reference reading: the number must use up the whole text. "3.3.3" stops at its second
    // point, and from_chars takes neither a leading plus nor a leading blank, so those texts come
    // out Absent with value 0.
    auto viaFromChars = [](const std::string& text) {
        double value = 0;
        const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc{} && stop == text.data() + text.size() && !text.empty()
                   ? Cell{CellState::Value, value}
                   : Cell{CellState::Absent, 0};
    };
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "42",
                                      "12.03",
                                      "-5",
                                      "1.",
                                      ".5",
                                      "1e3",
                                      "--",
                                      "",
                                      "-",
                                      "3.3.3",
                                      "+1",
                                      "0.1",
                                      "1.234567890123456",
                                      "12345678901234567",
                                      "0.30",
                                      "4294967296.25",
                                      " 1"};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int n = 0; n < 20000; ++n) {
        const auto whole = random() % 100000;
        const auto hundredths = random() % 100;
        // The added zero keeps two decimals: 7 and 5 become "7.05", not "7.5".
        texts.push_back(std::to_string(whole) + "." + (hundredths < 10 ? "0" : "") +
                        std::to_string(hundredths));
    }
    for (const auto& text : texts) {
        const Cell got = cellFromCaption(text);
        const Cell want = viaFromChars(text);
        ASSERT_EQ(got.state, want.state) << '"' << text << '"';
        // Comparing bytes instead of values also tells -0 from 0 and catches a last-bit rounding
        // difference.
        ASSERT_EQ(std::memcmp(&got.value, &want.value, sizeof got.value), 0) << '"' << text << '"';
    }
    // Kept out of the table because the reference knows no tokens and would call it Absent.
    EXPECT_EQ(cellFromCaption("Err").state, CellState::Failed);
}

}  // namespace
}  // namespace qmv::monitor::history
