// RaidInfo: its window against the controller model, its console mode as
// the real program on the shipped machines.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/jmb39x/JmbRig.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestPlatform.h"
#include "tools/raidinfo/RaidInfoForm.h"

namespace qmv::raidinfo {
namespace {

// Checks RaidInfo at three levels: the date text alone, the form inside the test process, and the
// built program as a process of its own. The form tests wrap a rig's controller in queries and
// give them to a form; FormCreate() then either answers the switches on the console or leaves the
// window to open, and the labels or the console text are compared. The program tests choose a
// machine through the environment and compare what is printed.
TEST(RaidInfoDate, BcdDigitsReadAsDecimalAndHexPairsStayAsTheyAre) {
    // Each byte becomes text by itself: 0x09 has decimal digits and loses its leading zero, while
    // 0x0A has a hex digit and keeps both characters.
    const struct {
        uint16_t word;
        const char* text;
    } cases[] = {
        {0x0915, "9/15"}, {0x1231, "12/31"}, {0x0000, "0/0"}, {0x0A15, "0A/15"}, {0x12FF, "12/FF"}};
    for (const auto& c : cases) EXPECT_EQ(firmwareDateText(c.word), c.text) << std::hex << c.word;
}

struct RaidInfoWindow : ::testing::Test {
    // Declared before root, so it is built first and destroyed after the forms' root.
    test::TestPlatform platform;
    std::ostringstream console;
    platform::Form root{nullptr, "Application", "TApplication"};

    TForm1& form(test::JmbRig& rig, RaidInfoQueries& queries) {
        auto& f = root.make<TForm1>(queries);
        // False means that no switch was handled; true tells the caller that the console run is
        // over.
        EXPECT_FALSE(f.FormCreate({}, true, console));  // no switches: the window opens
        EXPECT_EQ(f.caption(), kCaption);
        (void)rig;
        return f;
    }
};

TEST_F(RaidInfoWindow, ShowsFirmwareAndSerialsInBlue) {
    test::JmbRig rig({0, 1});
    RaidInfoQueries queries(*rig.jmb, console);
    TForm1& f = form(rig, queries);
    EXPECT_EQ(f.Status_lbl->caption(), "Please click \"Get Information\"");
    // Goes through the button, so the link from the button to its handler is tested as well.
    f.Get_cmd->click();
    EXPECT_EQ(f.Status_lbl->caption(), "Firmware Version = V0.1A[9/15]");
    EXPECT_EQ(f.Status_lbl->font().color, platform::colors::Blue);
    EXPECT_EQ(f.Drive0Ser_lbl->caption(), "SN-d0");  // turned back from ATA order, trimmed
    EXPECT_EQ(f.Drive1Ser_lbl->caption(), "SN-d1");
    EXPECT_EQ(f.Drive1Ser_lbl->font().color, platform::colors::Blue);
    EXPECT_TRUE(f.Drive1Ser_lbl->font().bold);
    EXPECT_EQ(console.str(), "");
    // Three enumerations, each with fixed ID slots: the controller keeps 10.
    EXPECT_EQ(rig.controller->id(), 10);
}

TEST_F(RaidInfoWindow, WithoutControllerEverythingIsRed) {
    test::JmbRig rig(std::vector<int>{});
    RaidInfoQueries queries(*rig.jmb, console);
    TForm1& f = form(rig, queries);
    f.Get_cmdClick();
    EXPECT_EQ(f.Status_lbl->caption(), "Can't get RAID firmware!!!");
    EXPECT_EQ(f.Status_lbl->font().color, platform::colors::Red);
    EXPECT_EQ(f.Drive0Ser_lbl->caption(), "No Drive");
    EXPECT_EQ(f.Drive1Ser_lbl->caption(), "No Drive");
    EXPECT_EQ(f.Drive1Ser_lbl->font().color, platform::colors::Red);
    // One click asks for the firmware and two serials, and each query looks for the controller
    // anew, so the message comes three times.
    const std::string once = "\nNo JMB39X controller found!\n";
    EXPECT_EQ(console.str(), once + once + once);
}

TEST_F(RaidInfoWindow, PortWithoutDiskGivesAnEmptyBlueText) {
    test::JmbRig rig({0});
    RaidInfoQueries queries(*rig.jmb, console);
    TForm1& f = form(rig, queries);
    f.Get_cmdClick();
    // An empty port is still an answer from the controller, so it stays blue; "No Drive" in red is
    // for a query that fails.
    EXPECT_EQ(f.Drive1Ser_lbl->caption(), "");
    EXPECT_EQ(f.Drive1Ser_lbl->font().color, platform::colors::Blue);
}

TEST_F(RaidInfoWindow, ConsoleSwitchesAreLowerCasedAndHandledInOrder) {
    test::JmbRig rig({0});
    RaidInfoQueries queries(*rig.jmb, console);
    // Made without the form() helper, which expects the window to open.
    auto& f = root.make<TForm1>(queries);
    EXPECT_TRUE(f.FormCreate({"/G", "/?", "/help", "?"}, true, console));
    const std::string help = std::string(kCaption) +
                             "\n\nRaidInfo [/g] [/?] [/help]\n\n\n[/g]          Get RAID firmware "
                             "version\n\n[/?][help]    Help\n";
    // Four switches give one firmware text and two help texts, so one of the three help-like words
    // prints nothing. No line break separates the texts.
    EXPECT_EQ(console.str(), "Firmware Version = V0.1A[9/15]" + help + help);
    // Without a console the switches are not looked at.
    std::ostringstream none;
    auto& g = root.make<TForm1>(queries);
    EXPECT_FALSE(g.FormCreate({"/g"}, false, none));
    EXPECT_EQ(none.str(), "");
}

std::string runRaidInfo(const std::string& machine, const test::TempFolder& disks,
                        const std::vector<std::string>& arguments) {
    // Headless and with a virtual clock, the program needs no display and its waits take no real
    // time.
    std::map<std::string, std::string> env = {
        {"QMV_UI", "headless"}, {"QMV_CLOCK", "virtual"}, {"QMV_DISKS", disks.path().string()}};
    env["QMV_MACHINE"] = std::string(QMV_SOURCE_DIR) + "/machines/" + machine;
    test::ProgramRun run(std::string(QMV_BIN_DIR) + "/RaidInfo", env, arguments);
    // The exit code is 0 even when no controller is found, so the printed text is what tells the
    // cases apart.
    EXPECT_EQ(run.finish(), 0);
    return run.output();
}

TEST(RaidInfoProgram, PrintsTheFirmwareTextOrTheMissingControllerTexts) {
    test::TempFolder disks;
    EXPECT_EQ(runRaidInfo("raid-mirror", disks, {"/g"}), "Firmware Version = V0.1A[9/15]");
    // The first line comes from the search for the controller, the second from the firmware query
    // that failed because of it.
    EXPECT_EQ(runRaidInfo("default", disks, {"/g"}),
              "\nNo JMB39X controller found!\nCan't get RAID firmware!!!\n");
    EXPECT_EQ(runRaidInfo("raid-mirror", disks, {"whatever"}), "");  // any switch ends it
}

}  // namespace
}  // namespace qmv::raidinfo
