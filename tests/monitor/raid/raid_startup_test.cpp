// RAID at start-up in the main window: the reason why RAID monitoring is off
// stays on RAIDStatus after the language is applied, in both languages; and
// the cycle line follows the disks.
#include <gtest/gtest.h>

#include "jmb39x/JmbControllers.h"
#include "monitor/raid/RaidMonitor.h"
#include "tests/monitor/shell/MainWindowRig.h"

namespace qmv::monitor {
namespace {

class RaidStartupTest : public ::testing::Test, protected test_support::MainWindowRig {
  protected:
    RaidStartupTest() {
        steps.selectRaidBackend = [this](StartupServices& s, ProcessState& st, TMainFormDesign& f) {
            raid.SelectRaidBackend(s, st, f);
        };
    }

    TMainForm& start(const std::string& language) {
        writeSettings("[Monitor]\nRAID Monitor Enable=1\n[Form]\nLanguage=" + language + "\n");
        return createMainForm();
    }

    platform::DeviceRegistry noDrives;
    jmb39x::JmbControllers controllers{noDrives, p.clock};
    RaidMonitor raid{settings, tables, controllers};
};

TEST_F(RaidStartupTest, NoControllerReasonSurvivesTheLanguageInBothLanguages) {
    const std::pair<std::string, std::string> cases[] = {
        {"English", "No RAID controller found. RAID monitoring is switched off."},
        {"Deutsch", "Kein RAID-Controller gefunden. Die RAID-Überwachung ist ausgeschaltet."},
    };
    for (const auto& [language, reason] : cases) {
        SCOPED_TRACE(language);
        state = {};
        auto& f = start(language);
        EXPECT_EQ(f.RAIDStatus->caption(), reason);
        EXPECT_TRUE(f.RAIDStatus->visible());
        EXPECT_FALSE(f.RAIDTab->tabVisible());
        EXPECT_FALSE(settings.RaidMonitorEnable);
        EXPECT_EQ(f.StringGrid1->cell(1, 1), "");
        EXPECT_EQ(f.StringGrid1->defaultRowHeight, 37);
        // RAID was the only monitor: nothing runs.
        EXPECT_FALSE(f.MonitorTimer->enabled());
    }
}

}  // namespace
}  // namespace qmv::monitor
