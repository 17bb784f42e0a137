/*
 * Feeds single CSV lines to parseLogRow and checks the row it returns, or that it returns none. A
 * line holds a date, a time, eight readings and an optional message. Date and time become one
 * LocalSeconds count, each reading becomes a cell with a state and a value, and what is left is
 * the message. One unusable part, such as an impossible date or an empty reading, costs the whole
 * line, so a caller gets no half-filled rows.
 */
#include <gtest/gtest.h>

#include "monitor/history/LogRow.h"

namespace qmv::monitor::history {
namespace {

// Wall-clock seconds counted from 1970-01-01: 15404 days after that date is 5 March 2012.
constexpr LocalSeconds k20120305 = 15404LL * 86400;  // 2012-03-05 00:00

TEST(LogRow, ReadsTheDateWhateverSeparatorTheLocaleWrote) {
    for (const char* date :
         {"2012/03/05", "2012-03-05", "2012.03.05", "2012. 03. 05", "2012/3/5"}) {
        const auto row =
            parseLogRow(std::string(date) + ",10:20:30,40,35,2500,--,3.30,--,12.10,1.20,ok\r");
        ASSERT_TRUE(row) << date;
        EXPECT_EQ(row->time, k20120305 + 10 * 3600 + 20 * 60 + 30) << date;
    }
    const auto dotTime = parseLogRow("2012/03/05,10.20.30,40,35,2500,--,3.30,--,12.10,1.20,ok");
    ASSERT_TRUE(dotTime);
    EXPECT_EQ(dotTime->time, k20120305 + 10 * 3600 + 20 * 60 + 30);
}

TEST(LogRow, TellsNumbersFailedAndAbsentReadingsApart) {
    // A reading of 0 is still a Value, which keeps a stopped fan apart from the -- of one that has
    // no reading.
    const auto row = parseLogRow("2012/03/05,10:20:30,Err,35,0,--,3.30,--,12.10,1.20,Alarm");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cells[0].state, CellState::Failed);
    EXPECT_EQ(row->cells[1].state, CellState::Value);
    EXPECT_DOUBLE_EQ(row->cells[1].value, 35);
    EXPECT_EQ(row->cells[2].state, CellState::Value);
    EXPECT_DOUBLE_EQ(row->cells[2].value, 0);
    EXPECT_EQ(row->cells[3].state, CellState::Absent);
    EXPECT_DOUBLE_EQ(row->cells[4].value, 3.30);
    EXPECT_EQ(row->message, "Alarm");
}

TEST(LogRow, AMessageThatKeptItsCommasIsTheRestOfTheLine) {
    // The message starts after the tenth comma, so the comma inside it splits nothing; the closing
    // carriage return is dropped.
    const auto row = parseLogRow("2012/03/05,10:20:30,40,35,0,--,3.30,--,12.10,1.20,one, two\r");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->message, "one, two");
    // Without a tenth comma the row still counts and its message is empty.
    const auto bare = parseLogRow("2012/03/05,10:20:30,40,35,0,--,3.30,--,12.10,1.20");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->message, "");
}

TEST(LogRow, RefusesHeadingsBrokenAndForeignLines) {
    for (const char* line : {
             "Date,Time,CPU Temperature,System Temperature,CPU Fan,System Fan,3.3 V,5 V,12 "
             "V,Vcore,Message",
             "",
             "2012/03/05,10:20:30,40,35",                             // cut short
             "2012/13/05,10:20:30,40,35,0,--,3.30,--,12.10,1.20,x",   // no month 13
             "2012/02/30,10:20:30,40,35,0,--,3.30,--,12.10,1.20,x",   // no 30 February
             "2012/03/05,24:00:00,40,35,0,--,3.30,--,12.10,1.20,x",   // no hour 24
             "2012/03/05,10:20,40,35,0,--,3.30,--,12.10,1.20,x",      // no seconds
             "20120305,10:20:30,40,35,0,--,3.30,--,12.10,1.20,x",     // no separator
             "2012/03/05,10:20:30,40,hot,0,--,3.30,--,12.10,1.20,x",  // not a reading
             "2012/03/05,10:20:30,40,,0,--,3.30,--,12.10,1.20,x",     // empty field
             "12012/03/05,10:20:30,40,35,0,--,3.30,--,12.10,1.20,x",  // five-digit year
         }) {
        EXPECT_FALSE(parseLogRow(line)) << line;
    }
}

}  // namespace
}  // namespace qmv::monitor::history
