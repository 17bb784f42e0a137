// A main window design with the monitor cycle and the data log around it,
// scripted readings and counters for what the alarm channels did.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "monitor/engine/DataLog.h"
#include "monitor/engine/MonitorCycle.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TestPlatform.h"

namespace qmv::monitor::test_support {

using U = Reading<std::uint32_t>;
using Deg = Reading<std::int32_t>;
using F = Reading<float>;

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CycleFixture : public ::testing::Test {
  protected:
    CycleFixture() {
        // Message N reads "msg N"; its popup size is 10 + N % 7.
        for (int n = 1; n < kMessageCount; ++n) {
            tables.MessageTable[n] = {"msg " + std::to_string(n), std::to_string(10 + n % 7)};
        }
        tables.MessageTable[110].text = "Date,Time,CPU,SYS,FAN1,FAN2,3.3V,5V,12V,Vcore,Message";
        tables.MessageTable[142].text = ",";
        tables.TitleTable[1] = "Warning";
        state.ChipCode = 0x50;
        cycle.hooks.sample = [this](int chip, SensorGroup group) {
            ++samples;
            chipsAsked.push_back(chip);
            (void)group;
            return now;
        };
        cycle.hooks.showPopup = [this] { popupTexts.push_back(settings.PopupText); };
        cycle.hooks.showMainWindow = [this] { ++mainWindowShown; };
        cycle.hooks.sendMail = [this](std::uint32_t word) { mails.push_back(word); };
        form.LogTimer->setOnTimer([this](platform::Timer&) { log.LogTimerTimer(); });
    }

    // Runs one cycle per reading with `set` applying it to `now`.
    template <class T, class Set>
    void runWith(std::initializer_list<T> values, Set set) {
        for (T v : values) {
            set(v);
            cycle.run();
        }
    }

    qmv::test::TempFolder folder;
    qmv::test::TestPlatform p;
    qmv::test::FakeHost host{folder};
    AppSettings settings;
    LanguageTables tables;
    ProcessState state;
    AlarmState alarms;
    TMainFormDesign form{nullptr};
    DataLog log{form, settings, tables, host, p.clock};
    MonitorCycle cycle{form, settings, tables, state, alarms, log, p.app};

    SensorReadings now;
    int samples = 0;
    std::vector<int> chipsAsked;
    std::vector<std::string> popupTexts;
    int mainWindowShown = 0;
    std::vector<std::uint32_t> mails;
};

}  // namespace qmv::monitor::test_support
