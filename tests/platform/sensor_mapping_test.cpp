// The sensor mapping: labels, the older hwmonN/device/ layout, the
// administrator's and the user's files, and the question whether this
// computer offers any mapped reading.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/hwmon/SensorMapping.h"
#include "tests/support/SysfsTree.h"
#include "tests/support/TempFolder.h"

namespace qmv::platform {
namespace {

using R = MappedReading;

// Keeps the test machine's own mapping files out: the site and user folders
// are the test's.
class SensorMappingTest : public ::testing::Test {
  protected:
    // The folder member is constructed before this body runs, so its path can be used here.
    // Neither mapping file exists until a test writes it.
    SensorMappingTest() {
        ::setenv("QMV_SYSCONFDIR", (folder.path() / "etc").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    }
    ~SensorMappingTest() override {
        ::unsetenv("QMV_SYSCONFDIR");
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // Both helpers write to the places looked up under the two variables set above. Call them
    // before the mapping is built.
    void siteFile(const std::string& text) { folder.write("etc/qmv-orvesta/sensors.conf", text); }
    void userFile(const std::string& text) {
        folder.write("config/qmv-orvesta/sensors.conf", text);
    }

    test::TempFolder folder;
};

TEST_F(SensorMappingTest, LabelsPickTheInputAndTheLowestNumberedMatchWins) {
    test::SysfsTree tree("desktop");
    std::string error;
    auto core = SensorSource::parse(tree.root(), "hwmon coretemp temp label \"Core *\"", error);
    ASSERT_TRUE(core) << error;
    // "Core *" fits the label of more than one input. The lowest input number decides, not the
    // reading.
    EXPECT_EQ(core->read(0), 41.0) << "Core 0 is temp2";
    auto package =
        SensorSource::parse(tree.root(), "hwmon coretemp temp label \"Package id 0\"", error);
    EXPECT_EQ(package->read(0), 43.0);
    // The kind has to be one the parser knows. For "volts" it returns nothing and lists the
    // accepted kinds in error.
    EXPECT_FALSE(SensorSource::parse(tree.root(), "hwmon coretemp volts label X", error));
    EXPECT_NE(error.find("temp, in or fan"), std::string::npos);
}

TEST_F(SensorMappingTest, TheOlderLayoutIsReadAndCoretempWithoutPackageGivesItsFirstCore) {
    test::SysfsTree tree("old-layout");
    MappedSensors sensors(SensorMapping::builtIn(), tree.root());
    EXPECT_EQ(sensors.read(R::Cpu, 0), 38.0);
    EXPECT_EQ(sensors.read(R::Sys, 0), 33.0);
    // The chip measures a divided voltage, which the built-in mapping multiplies back: 2.992 * 4 =
    // 11.968 V. Scaled values are compared with EXPECT_DOUBLE_EQ, which allows for rounding in the
    // last digits.
    EXPECT_DOUBLE_EQ(*sensors.read(R::V12, 0), 2.992 * 4);
}

TEST_F(SensorMappingTest, TheUsersFileOverridesTheAdministratorsWhichOverridesTheBuiltIn) {
    test::SysfsTree tree("desktop");
    siteFile(
        "# this board's 12 V divider\n"
        "12v = hwmon nct6779 in1_input scale 11\n"
        "cpu = thermal x86_pkg_temp\n");
    userFile(
        "cpu = hwmon coretemp temp label \"Core 1\"\n"
        "fan2 = none\n"
        "5v = hwmon nct6779 in4_input scale 5\n");
    // No root is passed here, yet the values below are those of the tree in scope, so the tree has
    // to stay alive while the sensors are read.
    MappedSensors sensors = MappedSensors::forThisComputer();
    // Only the administrator's file names 12v: 1.008 * 11 = 11.088 V. Both files name cpu, and the
    // user's line gives 42, the temperature of Core 1.
    EXPECT_DOUBLE_EQ(*sensors.read(R::V12, 0), 1.008 * 11);
    EXPECT_EQ(sensors.read(R::Cpu, 0), 42.0);
    // "none" takes a reading away altogether, where leaving the line out would keep the built-in
    // source.
    EXPECT_FALSE(sensors.read(R::Fan2, 0));
    EXPECT_DOUBLE_EQ(*sensors.read(R::V5, 0), 1.040 * 5);
    EXPECT_EQ(sensors.read(R::Fan1, 0), 1896.0) << "unnamed readings keep the built-in";
}

TEST_F(SensorMappingTest, LinesThatCannotBeUsedAreNamedAndChangeNothing) {
    userFile(
        "cpu temperature\n"
        "gpu = hwmon amdgpu temp1_input\n"
        "fan1 = hwmon it8* fan1_speed\n");
    const SensorMapping mapping = SensorMapping::forThisComputer();
    // One problem for each bad line, in the order of the file. The administrator's file does not
    // exist in this test, and that is not reported as a problem.
    ASSERT_EQ(mapping.problems.size(), 3u);
    EXPECT_NE(mapping.problems[0].find("sensors.conf:1: expected READING = SOURCE"),
              std::string::npos);
    EXPECT_NE(mapping.problems[1].find(":2: no reading 'gpu'"), std::string::npos);
    EXPECT_NE(mapping.problems[2].find(":3:"), std::string::npos);
    // The third line names fan1, which has to keep its built-in source: a bad line does not clear
    // the reading it names.
    EXPECT_EQ(mapping.sources, SensorMapping::builtIn().sources);
}

TEST_F(SensorMappingTest, ThisComputerHasAMappedReadingUnlessNothingIsMapped) {
    {
        // The block ends the life of this tree before the next one is set up.
        test::SysfsTree tree("virtual-machine");
        EXPECT_FALSE(thisComputerHasMappedReading());
    }
    for (const char* name : {"desktop", "amd-desktop", "laptop", "single-board", "old-layout"}) {
        test::SysfsTree tree(name);
        EXPECT_TRUE(thisComputerHasMappedReading()) << name;
    }
    test::SysfsTree tree("single-board");
    // Written last because the file stays for the rest of the test and would also apply to the
    // trees in the loop. Without its cpu reading this tree has no mapped reading left.
    userFile("cpu = none\n");
    EXPECT_FALSE(thisComputerHasMappedReading());
}

}  // namespace
}  // namespace qmv::platform
