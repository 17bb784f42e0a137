// The monitor cycle with RAID monitoring over a simulated JMB39X controller
// (a two-disk mirror on ports 0 and 1, single disks on ports 2 and 3: the
// controller is reached through PhysicalDrive3, the disk on port 3), the
// debugger output and the event lines captured.
#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "jmb39x/JmbControllers.h"
#include "machine/storage/Storage.h"
#include "monitor/raid/RaidMonitor.h"
#include "platform/debug/DebugOutput.h"
#include "tests/monitor/engine/CycleFixture.h"

namespace qmv::monitor::test_support {

class DebugCapture {
  public:
    DebugCapture() {
        previous_ = platform::setDebugSink([this](std::string_view t) { lines.emplace_back(t); });
    }
    ~DebugCapture() { platform::setDebugSink(previous_); }
    bool has(const std::string& text) const { return count(text) > 0; }
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l == text ? 1 : 0;
        return n;
    }
    int countStarting(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(text, 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

  private:
    platform::DebugSink previous_;
};

class RaidFixture : public CycleFixture {
  protected:
    explicit RaidFixture(std::vector<int> ports = {0, 1, 2, 3}, bool mirror = true) {
        storage.setClock(&p.clock);
        addDisk("system");
        storage.attachDrive(0, "system");
        controller = &storage.addController("box", {}, 1);
        for (int port : ports) controller->attach(port, addDisk("d" + std::to_string(port)));
        if (mirror) controller->defineRaid("QMV MIRROR", "6B2F81C4", 1, {0, 1});
        drives.add(storage);
        settings.RaidMonitorEnable = true;
        settings.PopupMessageAlarm = true;
        cycle.hooks.hidePopup = [this] { ++popupsHidden; };
        cycle.hooks.raidStep = [this](MonitorCycle& c) { raid.RunRaidStep(c); };
    }

    std::shared_ptr<machine::ImageDisk> addDisk(const std::string& name) {
        machine::DriveIdentity id;
        id.model = "QMV DISK " + name;
        id.serial = "SN-" + name;
        id.sectors = 0x4000000;
        return storage.addDisk(name, (folder / (name + ".img")).string(), id);
    }

    void start() { raid.SelectRaidBackend(services, state, form); }
    const std::string& status(int disk) const { return form.StringGrid1->cell(disk + 1, 1); }
    const std::string& capacity(int disk) const { return form.StringGrid1->cell(disk + 1, 2); }
    std::string message() const { return form.Message_Lbl->caption(); }

    // The event lines printed so far, oldest first.
    std::vector<std::string> eventLines() const {
        std::vector<std::string> found;
        std::istringstream in(p.output.str());
        for (std::string line; std::getline(in, line);) {
            if (line.find(" RAID controller ") != std::string::npos) found.push_back(line);
        }
        return found;
    }
    // The local time of the virtual clock as an event line starts with it.
    std::string stamp() const {
        const platform::LocalTime t = p.clock.localTime();
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d ", t.hour, t.minute, t.second);
        return text;
    }
    // One cycle; how long it took in program time.
    int64_t timedCycle() {
        const int64_t before = p.clock.monotonicMs();
        cycle.run();
        return p.clock.monotonicMs() - before;
    }

    qmv::test::FakeOs os;
    StartupServices services{host, os, p.app};
    machine::Storage storage;
    machine::JmbControllerModel* controller = nullptr;
    platform::DeviceRegistry drives;
    jmb39x::JmbControllers controllers{drives, p.clock};
    RaidMonitor raid{settings, tables, controllers};
    DebugCapture debug;
    int popupsHidden = 0;
};

}  // namespace qmv::monitor::test_support
