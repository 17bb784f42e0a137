// The monitor cycle's RAID step on JMB39X controllers: rescans after a
// drive change, shows every port and volume on the RAID tab, turns the
// controllers' events into grid changes and event lines through the status
// diff, and evaluates the two disks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "jmb39x/JmbControllers.h"
#include "jmb39x/JmbDiff.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/raid/DiskAlarms.h"
#include "monitor/settings/MessageTables.h"
#include "platform/clock/Clock.h"

namespace qmv::monitor {

// Where event lines go besides the debugger: the program's own output.
using RaidEventLines = std::function<void(const std::string& line)>;

class JmbRaidStep {
  public:
    JmbRaidStep(jmb39x::JmbControllers& controllers, TMainFormDesign& form,
                const LanguageTables& tables, DiskAlarms& alarms, platform::Clock& clock,
                RaidEventLines lines = {});

    // Start-up's enumeration; the controller count.
    int scan();
    int controllerCount() const { return count_; }

    void run(MonitorCycle& cycle);

  private:
    // The worst volume state shown on RAIDStatus.
    struct Summary {
        int severity = 0;  // 0: no volume to show
        int controller = 0;
        int volume = 0;
        uint8_t state = 0;
    };

    void displayPass();
    void showPort(int p, const jmb39x::JmbPortRecord& port, const jmb39x::JmbRaidRecord* raid0);
    void showVolume(int k, int v, const jmb39x::JmbRaidRecord& raid, Summary& worst);
    void showSummary(const Summary& worst);
    void eventPass();
    void handleEvent(const jmb39x::JmbEvent& event, bool firstOfList,
                     const jmb39x::JmbControllerRecord& before,
                     const jmb39x::JmbControllerRecord& now);
    // The tag and the text to the debugger, the event line to the output.
    void report(int controller, const char* tag, const std::string& text);
    // Status row of the column that shows a port; ports 2 to 4 lie outside the grid.
    void setStatus(int port, int message);
    void setStatusText(int port, const std::string& text);

    jmb39x::JmbControllers& controllers_;
    TMainFormDesign& form_;
    const LanguageTables& tables_;
    DiskAlarms& alarms_;
    platform::Clock& clock_;
    RaidEventLines lines_;
    int count_ = 0;
    jmb39x::JmbControllerRecord records_[jmb39x::kJmbMaxControllers] = {};
    // Error flags of each port as read in this cycle: an "Error" cell stays
    // while they are set.
    uint16_t errorFlags_[jmb39x::kJmbPorts] = {};
};

}  // namespace qmv::monitor
