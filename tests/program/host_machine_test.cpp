// The monitor on machines/host as a user starts it, headless on the virtual
// clock, over the sysfs trees of a desktop, a laptop and a virtual machine:
// it shows what each offers, names at start what it does not, and keeps
// monitoring either way.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SysfsTree.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

const std::string kProgram = std::string(QMV_BIN_DIR) + "/QMV ORVESTA";
const std::string kHost = std::string(QMV_SOURCE_DIR) + "/machines/host";

TEST(HostMachineProgram, ShowsWhatTheKernelOffersAndNamesWhatItDoesNot) {
    struct Case {
        const char* tree;
        const char* cycleLine;
        const char* missing;  // null: nothing missing
    };
    const Case cases[] = {
        {"desktop",
         "CPU 43 | SYS 36 | FAN1 1896 | FAN2 1205 | 3.3V 3.34 | 5V -- | 12V 12.10 | VCore 1.10",
         nullptr},
        {"laptop", "CPU 51 | SYS 47 | FAN1 -- | FAN2 -- |",
         "[sensor-chip] fan1, fan2, vcore, volt-3.3, volt-12"},
        {"virtual-machine", "CPU -- | SYS -- | FAN1 -- | FAN2 -- |",
         "[sensor-chip] cpu-temperature, sys-temperature, fan1, fan2, vcore, volt-3.3, volt-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        TempFolder folder;
        const std::string root = SysfsTree::shipped(c.tree).string();
        ProgramRun run(kProgram, programEnvironment(folder.path(), {{"QMV_STOP_AFTER", "6000"},
                                                                    {"QMV_MACHINE", kHost},
                                                                    {"QMV_SYSFS_ROOT", root}}));
        EXPECT_EQ(run.finish(), 0);
        const std::string& out = run.output();
        EXPECT_NE(out.find(c.cycleLine), std::string::npos) << out.substr(0, 1500);
        const std::string notice = "QMV ORVESTA: " + root + " offers no value for ";
        if (c.missing == nullptr) {
            EXPECT_EQ(out.find(notice), std::string::npos) << out.substr(0, 1500);
        } else {
            EXPECT_NE(out.find(notice + c.missing + " of " + kHost + "/machine.conf"),
                      std::string::npos)
                << out.substr(0, 1500);
        }
        EXPECT_NE(out.find("[tray] removed"), std::string::npos) << "no clean close";
    }
}

// Without QMV_MACHINE the monitor watches this computer as soon as the kernel
// offers one reading the host description maps, and otherwise runs the
// simulated board and says so in its first line.
TEST(HostMachineProgram, WithoutAMachineNamedWatchesThisComputerWhenTheKernelOffersAReading) {
    struct Case {
        const char* tree;  // null: an empty sysfs root
        bool simulated;
        const char* cycleLine;
    };
    const Case cases[] = {
        {"desktop", false, "CPU 43 | SYS 36 | FAN1 1896 | FAN2 1205 |"},
        {"laptop", false, "CPU 51 | SYS 47 |"},
        {"virtual-machine", true, "| System status normal"},
        {nullptr, true, "| System status normal"},
    };
    const std::string simulatedLine =
        "Simulated readings: these values come from a simulated board, not from the sensors of "
        "this computer.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree != nullptr ? c.tree : "empty");
        TempFolder folder;
        const std::string root = c.tree != nullptr ? SysfsTree::shipped(c.tree).string()
                                                   : (folder.path() / "empty-sysfs").string();
        std::filesystem::create_directories(folder.path() / "empty-sysfs");
        ProgramRun run(kProgram, programEnvironment(folder.path(), {{"QMV_STOP_AFTER", "6000"},
                                                                    {"QMV_MACHINE", ""},
                                                                    {"QMV_SYSFS_ROOT", root}}));
        EXPECT_EQ(run.finish(), 0);
        const std::string& out = run.output();
        EXPECT_EQ(out.substr(0, out.find('\n')) == simulatedLine, c.simulated)
            << out.substr(0, 1500);
        EXPECT_EQ(out.find(simulatedLine) != std::string::npos, c.simulated);
        EXPECT_NE(out.find(c.cycleLine), std::string::npos) << out.substr(0, 1500);
    }
}

}  // namespace
}  // namespace qmv::test
