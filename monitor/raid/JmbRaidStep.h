// The monitor cycle's RAID step on JMB39X controllers: shows every port and
// volume on the RAID tab, rescans after a drive change, turns the
// controllers' events into grid changes through the status diff, and
// evaluates the two disks.
#pragma once

#include <cstdint>
#include <string>

#include "jmb39x/JmbControllers.h"
#include "jmb39x/JmbDiff.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/raid/DiskAlarms.h"
#include "monitor/settings/MessageTables.h"

namespace qmv::monitor {

class JmbRaidStep {
  public:
    JmbRaidStep(jmb39x::JmbControllers& controllers, TMainFormDesign& form,
                const LanguageTables& tables, DiskAlarms& alarms);

    // Start-up's enumeration; the controller count.
    int scan();
    int controllerCount() const { return count_; }

    void run(MonitorCycle& cycle);

  private:
    void displayPass();
    void showPort(int k, int p, const jmb39x::JmbRaidRecord* raid0);
    void showRaid(int k, int p, const jmb39x::JmbRaidRecord& raid);
    void eventPass();
    void handleEvent(const jmb39x::JmbEvent& event, bool firstOfList);
    // Status row of the column that shows a port; ports 2 to 4 lie outside the grid.
    void setStatus(int port, int message);
    void setStatusText(int port, const std::string& text);

    jmb39x::JmbControllers& controllers_;
    TMainFormDesign& form_;
    const LanguageTables& tables_;
    DiskAlarms& alarms_;
    int count_ = 0;
    jmb39x::JmbControllerRecord records_[jmb39x::kJmbMaxControllers] = {};
};

}  // namespace qmv::monitor
