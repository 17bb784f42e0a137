// The shipped RAID machines through their scenarios, the RAID step in every
// cycle of the monitor timer: no cycle holds the program for more than five
// seconds of program time (the virtual clock moves only when the step
// waits), and each scenario's longest cycle is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "jmb39x/JmbControllers.h"
#include "machine/Machine.h"
#include "monitor/raid/RaidMonitor.h"
#include "tests/monitor/engine/CycleFixture.h"

namespace qmv::monitor::test_support {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kDetectMs = 1500;  // the shipped Detect Time
constexpr int64_t kLongestCycleMs = 5000;
constexpr int64_t kMinute = 60 * 1000;

struct Scenario {
    const char* machine;
    int64_t spanMs;  // long enough for every step of its scenario
};

class ScenarioCycles : public CycleFixture, public ::testing::WithParamInterface<Scenario> {};

TEST_P(ScenarioCycles, NoCycleTakesLongerThanFiveSecondsOfProgramTime) {
    const Scenario& s = GetParam();
    setenv("QMV_DISKS", (folder / "disks").c_str(), 1);
    auto pc = machine::Machine::load((fs::path(QMV_SOURCE_DIR) / "machines" / s.machine).string());
    unsetenv("QMV_DISKS");
    pc->storage().setClock(&p.clock);
    platform::DeviceRegistry drives;
    drives.add(pc->storage());
    jmb39x::JmbControllers controllers(drives, p.clock);
    StartupServices services{host, pc->os(), p.app};
    settings.RaidMonitorEnable = true;
    RaidMonitor raid(settings, tables, controllers);
    raid.SelectRaidBackend(services, state, form);
    ASSERT_EQ(state.RaidKind, 2);
    cycle.hooks.raidStep = [&](MonitorCycle& c) { raid.RunRaidStep(c); };

    int64_t longest = 0;
    int64_t longestAt = 0;
    for (int64_t due = kDetectMs; due <= s.spanMs; due += kDetectMs) {
        p.clock.advanceTo(std::max(due, p.clock.monotonicMs()));
        const int64_t start = p.clock.monotonicMs();
        cycle.run();
        if (p.clock.monotonicMs() - start > longest) {
            longest = p.clock.monotonicMs() - start;
            longestAt = start;
        }
    }
    std::printf("%s: longest cycle %lld ms (at %lld s)\n", s.machine,
                static_cast<long long>(longest), static_cast<long long>(longestAt / 1000));
    RecordProperty("longest_cycle_ms", std::to_string(longest));
    EXPECT_LE(longest, kLongestCycleMs) << "at " << longestAt / 1000 << " s";
}

INSTANTIATE_TEST_SUITE_P(Machines, ScenarioCycles,
                         ::testing::Values(Scenario{"raid-mirror", 5 * kMinute},
                                           Scenario{"raid-events", 52 * kMinute},
                                           Scenario{"raid-two-volumes", 17 * kMinute},
                                           Scenario{"raid-single-disks", 11 * kMinute}),
                         [](const auto& info) {
                             std::string name = info.param.machine;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace qmv::monitor::test_support
