/*
 * Checks how the environment variables of a run become a RunEnvironment, or an error that names
 * the variable and its bad value. Each test first builds a ScopedVariables, which clears the
 * variables listed in kVariables and sets the ones the test names, and only then calls
 * RunEnvironment::read(). The guard has to outlive that call, since its destructor puts the
 * earlier values back. The environment belongs to the whole process, so without the guard a test
 * would depend on the shell that started it and on the tests before it. Refused values are rows of
 * a table, run as one test each.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/system/RunEnvironment.h"

namespace qmv::platform {
namespace {

// The guard clears and restores exactly these names. A variable that a test sets without its being
// listed here would stay set for later tests.
constexpr const char* kVariables[] = {"QMV_MACHINE",    "QMV_UI",           "QMV_CLOCK",
                                      "QMV_STOP_AFTER", "QMV_METRICS_FILE", "QMV_OUTPUT",
                                      "DISPLAY"};

// Sets the run variables for one test (the others unset) and restores them.
class ScopedVariables {
  public:
    // A copy would restore the variables a second time, at the end of its own life.
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;
    explicit ScopedVariables(const std::map<std::string, std::string>& values) {
        for (const char* name : kVariables) {
            // The value is copied into a string before unsetenv(), after which the pointer from
            // getenv() may no longer be valid. A variable that was not set gets no entry, which
            // keeps it apart from one set to an empty text.
            if (const char* old = std::getenv(name)) saved_[name] = old;
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedVariables() {
        for (const char* name : kVariables) {
            auto it = saved_.find(name);
            // Without a saved entry the variable did not exist before, so it is removed rather
            // than set to an empty text.
            if (it != saved_.end())
                ::setenv(name, it->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

  private:
    std::map<std::string, std::string> saved_;
};

TEST(RunEnvironmentTest, ReadsEachSetting) {
    // DISPLAY is set together with QMV_UI=headless to show that the explicit choice wins over the
    // display.
    ScopedVariables vars({{"QMV_MACHINE", "/m/x.conf"},
                          {"QMV_UI", "headless"},
                          {"QMV_CLOCK", "virtual"},
                          {"QMV_STOP_AFTER", "600000"},
                          {"QMV_METRICS_FILE", "/var/lib/textfile/qmv.prom"},
                          {"QMV_OUTPUT", "journal"},
                          {"DISPLAY", ":5"}});
    const RunEnvironment env = RunEnvironment::read();
    EXPECT_EQ(env.machinePath, "/m/x.conf");
    EXPECT_TRUE(env.headless);
    EXPECT_TRUE(env.virtualClock);
    EXPECT_EQ(env.stopAfterMs, 600000);
    EXPECT_EQ(env.metricsFile, "/var/lib/textfile/qmv.prom");
    EXPECT_EQ(env.output, LineOutput::Journal);
}

TEST(RunEnvironmentTest, DefaultsFollowTheDisplay) {
    {
        ScopedVariables vars({});
        const RunEnvironment env = RunEnvironment::read();
        EXPECT_TRUE(env.machinePath.empty());
        // Without QMV_UI the display decides: none means headless, and the next block with DISPLAY
        // set means windows.
        EXPECT_TRUE(env.headless);
        EXPECT_FALSE(env.virtualClock);
        EXPECT_EQ(env.stopAfterMs, std::nullopt);
        EXPECT_EQ(env.output, LineOutput::Console);
    }
    {
        ScopedVariables vars({{"DISPLAY", ":5"}, {"QMV_CLOCK", "real"}});
        const RunEnvironment env = RunEnvironment::read();
        EXPECT_FALSE(env.headless);
        EXPECT_FALSE(env.virtualClock);
    }
    {
        // The explicit choice wins in this direction too: windows are asked for although no
        // DISPLAY is set.
        ScopedVariables vars(std::map<std::string, std::string>{{"QMV_UI", "fltk"}});
        EXPECT_FALSE(RunEnvironment::read().headless);
    }
}

struct BadValue {
    const char* name;
    const char* value;
    const char* message;
};

class RunEnvironmentBadValueTest : public ::testing::TestWithParam<BadValue> {};

TEST_P(RunEnvironmentBadValueTest, NamesTheVariableAndValue) {
    const BadValue& c = GetParam();
    ScopedVariables vars(std::map<std::string, std::string>{{c.name, c.value}});
    try {
        RunEnvironment::read();
        // Reached only when read() accepted the value. Without it the test would pass, as the
        // comparison sits in the catch block.
        FAIL() << c.name << "=" << c.value << " was accepted";
    } catch (const std::runtime_error& error) {
        // The whole text is compared, so a change of wording in read() needs the same change in
        // the table.
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

// The bad numbers cover a sign, trailing text, a value too large even for 64 bits and 2^32, the
// first one above the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, RunEnvironmentBadValueTest,
    ::testing::Values(
        BadValue{"QMV_UI", "gtk", "QMV_UI must be 'fltk' or 'headless', not 'gtk'"},
        BadValue{"QMV_CLOCK", "fast", "QMV_CLOCK must be 'real' or 'virtual', not 'fast'"},
        BadValue{"QMV_OUTPUT", "syslog", "QMV_OUTPUT must be 'console' or 'journal', not 'syslog'"},
        BadValue{"QMV_STOP_AFTER", "-1",
                 "QMV_STOP_AFTER must be milliseconds, 0 to 4294967295, not '-1'"},
        BadValue{"QMV_STOP_AFTER", "10s",
                 "QMV_STOP_AFTER must be milliseconds, 0 to 4294967295, not '10s'"},
        BadValue{
            "QMV_STOP_AFTER", "99999999999999999999",
            "QMV_STOP_AFTER must be milliseconds, 0 to 4294967295, not '99999999999999999999'"},
        // The stop timer's period is 32 bits: 2^32 + 1 would stop at once.
        BadValue{"QMV_STOP_AFTER", "4294967296",
                 "QMV_STOP_AFTER must be milliseconds, 0 to 4294967295, not '4294967296'"}));

}  // namespace
}  // namespace qmv::platform
