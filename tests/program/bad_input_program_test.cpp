// The monitor program against what the world does to it: a settings file an
// editor saved with a byte order mark, a device named as the machine, a
// SIGTERM in the middle of start-up and a reader of its output that goes away.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SysfsTree.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

const std::string kProgram = std::string(QMV_BIN_DIR) + "/QMV ORVESTA";
const std::string kHost = std::string(QMV_SOURCE_DIR) + "/machines/host";

class BadInputProgramTest : public ::testing::Test {
  protected:
    std::map<std::string, std::string> env(const std::map<std::string, std::string>& extra = {}) {
        return programEnvironment(folder.path(), extra);
    }
    bool socketLeft() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "run")) {
            if (entry.path().extension() == ".sock") return true;
        }
        return false;
    }
    TempFolder folder;
};

TEST_F(BadInputProgramTest, SettingsWithAByteOrderMarkMonitor) {
    folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini", "\xEF\xBB\xBF" + shippedSettingsWith({}));
    ProgramRun run(kProgram, env({{"QMV_STOP_AFTER", "6000"}}));
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(run.output().find(" CPU "), std::string::npos) << run.output().substr(0, 1500);
}

TEST_F(BadInputProgramTest, DeviceAsTheMachineIsRefusedUnread) {
    ProgramRun run(kProgram, env({{"QMV_MACHINE", "/dev/zero"}}));
    EXPECT_EQ(run.finish(), 2);
    EXPECT_NE(run.output().find("/dev/zero: cannot read the machine description: not a regular "
                                "file"),
              std::string::npos)
        << run.output();
}

// The program waits in its first write, the start-up's line on standard error
// about readings this computer does not offer, behind a full pipe: a SIGTERM
// there ends it then and there, as at any point before its windows exist.
TEST_F(BadInputProgramTest, SigtermDuringStartUpEndsTheProgram) {
    ProgramRun run(kProgram,
                   env({{"QMV_MACHINE", kHost},
                        {"QMV_SYSFS_ROOT", SysfsTree::shipped("virtual-machine").string()},
                        {"QMV_STOP_AFTER", "6000"}}),
                   {}, true);
    ASSERT_TRUE(run.waitUntilWriting());
    run.signal(SIGTERM);
    EXPECT_EQ(run.finish(), -1) << "not ended by the signal";
    EXPECT_EQ(run.output().find(" CPU "), std::string::npos) << run.output().substr(0, 1500);
}

// "| head": the reader of standard output goes after a few lines; the next
// line the program writes ends its session like a logout.
TEST_F(BadInputProgramTest, ClosedStandardOutputEndsTheSessionCleanly) {
    ProgramRun run(kProgram, env({{"QMV_STOP_AFTER", "3600000"}}));
    ASSERT_TRUE(run.waitFor(" CPU ")) << run.output();
    run.closeOutput();
    EXPECT_EQ(run.finish(), 0) << "killed by SIGPIPE";
    EXPECT_FALSE(socketLeft());
}

}  // namespace
}  // namespace qmv::test
