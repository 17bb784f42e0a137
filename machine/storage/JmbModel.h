// A JMB39X RAID controller in front of up to five disks, written like a
// device emulator: it presents its volumes and single disks as physical
// drives, passes sectors through to the disk images, and reacts only to
// what is written to those drives. A drive's mailbox opens after the
// wake-up blocks of types 2, 3, 0, 1 reach one of its sectors; from then
// on a valid command block written there is answered in place of that
// sector's contents at the next read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/storage/Drive.h"
#include "machine/storage/ImageDisk.h"
#include "platform/clock/Clock.h"

namespace qmv::machine {

inline constexpr int kJmbPorts = 5;
inline constexpr int kJmbRaids = 5;
inline constexpr uint8_t kJmbNoSlot = 15;

// RAID states as the firmware reports them.
namespace jmb_state {
inline constexpr uint8_t Broken = 0;
inline constexpr uint8_t Degraded = 1;
inline constexpr uint8_t Rebuilding = 2;
inline constexpr uint8_t Normal = 3;
}  // namespace jmb_state

// A disk as the controller sees it: the medium and the RAID segments
// recorded on it (name and serial of up to two RAIDs).
struct JmbDisk {
    std::shared_ptr<ImageDisk> medium;
    std::array<std::string, 2> raidName;
    std::array<std::string, 2> raidSerial;
    uint16_t errorFlags = 0;  // 14 bits
    int segments() const { return raidName[1].empty() ? (raidName[0].empty() ? 0 : 1) : 2; }
};

struct JmbMember {
    int port = -1;  // -1: missing
    int segment = 0;
};

struct JmbRaid {
    bool present = false;
    std::string name;
    std::string serial;
    uint8_t level = 1;
    uint8_t state = jmb_state::Normal;
    std::vector<JmbMember> members;
    uint8_t rebuildingMember = kJmbNoSlot;
    int64_t rebuildStartMs = 0;
    uint32_t rebuildDoneUnits = 0;  // progress when the rebuild was last looked at
};

// Hardware-monitor raw bytes (information bytes 104 to 118).
struct JmbHwBytes {
    bool present = true;
    uint16_t multiplier = 100;
    // low, high, value, scale per voltage
    std::array<std::array<uint8_t, 4>, 3> voltages{
        {{108, 132, 120, 0x01}, {45, 55, 50, 0x01}, {30, 36, 33, 0x01}}};
    uint8_t fanDivider = 2;
    uint8_t fanCount = 100;
};

struct JmbScenarioStep {
    int64_t atMs = 0;
    std::string action;
    int port = -1;
    int to = -1;
    int raid = -1;
    std::shared_ptr<ImageDisk> disk;
    uint16_t flags = 0;
    std::string name;
    std::string serial;
    uint8_t level = 1;
    std::vector<int> ports;
};

class JmbControllerModel {
  public:
    struct Settings {
        uint16_t firmwareVersion = 0x1A;
        uint16_t firmwareDate = 0x0915;
        uint16_t id = 0;
        uint32_t rebuildSeconds = 600;
        JmbHwBytes hw;
    };

    explicit JmbControllerModel(Settings settings);
    ~JmbControllerModel();

    void setClock(const platform::Clock* clock) { clock_ = clock; }

    // Set-up before the first I/O: no events are raised.
    bool attach(int port, std::shared_ptr<ImageDisk> disk);
    int defineRaid(const std::string& name, const std::string& serial, uint8_t level,
                   const std::vector<int>& ports);
    void addScenarioStep(JmbScenarioStep step);

    // The drives the controller presents, in order: volumes by index, then
    // single disks by port. Each stays the same object while it exists.
    std::vector<std::shared_ptr<Drive>> presentedDrives();

    // Scenario operations; each raises the event bits the firmware would.
    bool unplug(int port);
    bool plug(int port, std::shared_ptr<ImageDisk> disk);
    bool moveDisk(int from, int to);
    bool diskError(int port, uint16_t flags);
    // The disk's error flags read 0 again (no event is raised).
    bool clearDiskError(int port);
    bool degrade(int raid);
    bool startRebuild(int raid, int port);
    bool finishRebuild(int raid);
    int createRaid(const std::string& name, const std::string& serial, uint8_t level,
                   const std::vector<int>& ports);
    bool deleteRaid(int raid);
    bool voltageAlarm(int voltage, uint8_t raw);
    // A firmware restart: every drive's mailbox closes until the next wake-up.
    void forgetWakeUps();

    // What tests look at.
    uint16_t id() const { return settings_.id; }
    const std::array<uint8_t, 10>& eventBytes() const { return events_; }
    const JmbRaid& raid(int index) const { return raids_[index]; }
    const JmbDisk* disk(int port) const;
    uint32_t rebuildProgress(int raid);
    uint32_t raidCapacity(int raid) const;
    int commandsAnswered() const { return commandsAnswered_; }

  private:
    class Presented;
    friend class Presented;
    struct Firmware;
    friend struct Firmware;

    int64_t now() const { return clock_ != nullptr ? clock_->monotonicMs() : 0; }
    // Runs the scenario steps that are due and moves rebuilds on.
    void advance();
    bool runStep(const JmbScenarioStep& step);
    void refreshState(int raid);
    uint32_t memberUnits(int raid) const;
    void raiseRaidEvent(int raid) { events_[4] |= static_cast<uint8_t>(1u << raid); }
    void raiseDiskEvent(int port) { events_[0] |= static_cast<uint8_t>(1u << port); }
    bool memberSlot(int port, int& raid, int& slot) const;
    // The membership of segment g of the disk on a port: kind, RAID index, slot.
    std::array<uint8_t, 3> membership(int port, int segment) const;
    uint64_t volumeSectors(int raid) const;
    std::shared_ptr<Presented> presentedFor(int raid, int port);

    // Mailbox traffic from a presented drive.
    void snoopWrite(Presented& drive, uint64_t offset, const uint8_t* data, uint32_t length);
    bool replyFor(Presented& drive, uint64_t offset, uint8_t* buffer, uint32_t length);

    // Reply data of the commands.
    void controllerInfo(uint8_t* data) const;
    void portList(uint8_t* data) const;
    void portDetail(int port, uint8_t* data) const;
    void raidDetail(int raid, uint8_t* data);

    Settings settings_;
    const platform::Clock* clock_ = nullptr;
    std::array<std::unique_ptr<JmbDisk>, kJmbPorts> ports_;
    // Unplugged disks keep their recorded RAID segments for a later plug.
    std::vector<std::unique_ptr<JmbDisk>> shelf_;
    std::array<JmbRaid, kJmbRaids> raids_;
    std::array<uint8_t, 10> events_{};
    std::vector<JmbScenarioStep> steps_;
    std::vector<std::shared_ptr<Presented>> presented_;
    int commandsAnswered_ = 0;
};

}  // namespace qmv::machine
