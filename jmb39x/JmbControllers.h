// The controllers behind PhysicalDrive 0 to 15: enumeration with ID
// assignment, status collection into records, drive-change detection,
// event polling, port and RAID details and rebuild progress.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "jmb39x/JmbChannel.h"
#include "jmb39x/JmbRecords.h"
#include "platform/devices/Device.h"

namespace qmv::jmb39x {

class JmbControllers {
  public:
    JmbControllers(platform::DeviceRegistry& devices, platform::Clock& clock);

    int scanJmbControllers(JmbControllerRecord (&out)[kJmbMaxControllers]);
    bool readJmbControllerStatus(int controller, JmbControllerRecord& out);
    bool getJmbPortInfo(int controller, int port, JmbPortRecord& out);
#ifndef QMV_JMB_RAIDINFO  // what only the monitor asks
    bool checkJmbDriveChange();
    bool pollJmbEvents(int controller, uint8_t& kind, uint8_t& detail, JmbHwMonitor& monitor);
    bool getJmbRaidInfo(int controller, int index, JmbRaidRecord& out);
    uint32_t getJmbRebuildPercent(int controller, int index);
#endif
    bool identifyJmbDrive(platform::DeviceHandle* handle, char* identity);
    // A pass over the controllers starts: a controller whose device did not
    // open (after its five attempts) is not tried again until the next pass
    // or the next enumeration, so one lost drive costs its pauses once.
    void startPass();
    // Firmware version and date, then the one-byte query (RaidInfo).
    bool readJmbFirmwareRecord(int controller, JmbFirmwareRecord& out);

    // State shared with the status diff.
    int controllerCount() const {
        return count_;
    }
    const JmbControllerEntry& entry(int k) const {
        return entries_[k];
    }
    JmbControllerRecord& previousRecord(int k) {
        return previous_[k];
    }
    bool saveFlag = true;  // asks to keep the next disk event byte
    uint8_t savedEventByte = 0;
    JmbChannel& channel() {
        return channel_;
    }

  private:
    // The walk every pass over the drives shares: each drive that opens, in
    // order; and on one drive, choose the mailbox, keep its sector while the
    // visit lasts, wake the controller and ask ControllerInfo. The visit
    // gets the mailbox and the answer (null when none came); it is not made
    // when the sector cannot be saved. Returns the mailbox chosen.
    using DriveVisit =
        std::function<void(int drive, platform::DeviceHandle&, const std::string& path)>;
    using ControllerVisit = std::function<void(uint32_t lba, const JmbReply* info)>;
    void forEachDrive(const DriveVisit& visit);
    uint32_t wakeAndAsk(platform::DeviceHandle& handle, const std::string& path,
                        const ControllerVisit& visit);
    std::unique_ptr<platform::DeviceHandle> openController(int k);
    uint32_t chooseMailbox(platform::DeviceHandle* handle);
    void enumerate(bool first);
    void resetPass();
    void assignPass(bool first);
    bool assignNewId(uint16_t& id) const;
    void addEntry(uint32_t lba, const std::string& path, uint16_t id);
    void identifyInto(platform::DeviceHandle* handle, const std::string& path, JmbDriveIdentity& e);
    bool infoWithoutWake(int k, JmbReply& info);

    platform::DeviceRegistry& devices_;
    platform::Clock& clock_;
    JmbChannel channel_;
    uint16_t nextId_ = 10;
    uint32_t scanCount_ = 0;
    bool scanned_ = false;
    bool rescan_ = false;
    int count_ = 0;
    uint32_t lastPercent_ = 0;
    bool unreachable_[kJmbMaxControllers] = {};
    uint16_t seen_[kJmbDrives] = {};
    int seenCount_ = 0;
    JmbDriveIdentity known_[kJmbDrives] = {};
    JmbDriveIdentity scratch_[kJmbDrives] = {};
    JmbControllerEntry entries_[kJmbMaxControllers] = {};
    JmbControllerRecord current_[kJmbMaxControllers] = {};
    JmbControllerRecord previous_[kJmbMaxControllers] = {};
};

// True when drive tables differ for a drive either marks present: identity
// as text of at most its size, or path.
bool jmbDriveTablesDiffer(const JmbDriveIdentity (&a)[kJmbDrives],
                          const JmbDriveIdentity (&b)[kJmbDrives]);

}  // namespace qmv::jmb39x
