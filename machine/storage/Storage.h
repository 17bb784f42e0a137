// The simulated PC's disks: image-file disks on fixed physical drive
// numbers and JMB39X controllers presenting their volumes and single disks
// from a first drive number on. Answers the platform's device open for
// "\\.\PhysicalDrive0" to "\\.\PhysicalDrive15".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/description/MachineDescription.h"
#include "machine/storage/JmbModel.h"
#include "platform/devices/Device.h"

namespace qmv::machine {

class Storage final : public platform::DeviceProvider {
  public:
    Storage() = default;
    // Relative image paths resolve against imageFolder.
    Storage(const MachineDescription& description, const std::string& imageFolder);

    // The folder for relative image paths: QMV_DISKS when set, else a folder
    // named after the description's folder in the system's temporary folder.
    static std::string defaultImageFolder(const std::string& descriptionFile);

    void setClock(const platform::Clock* clock);

    std::unique_ptr<platform::DeviceHandle> open(const std::string& name, uint32_t& error) override;

    // Building by code (tests) and looking inside.
    std::shared_ptr<ImageDisk> addDisk(const std::string& name, const std::string& imagePath,
                                       DriveIdentity identity);
    void attachDrive(int number, const std::string& disk);
    JmbControllerModel& addController(const std::string& name,
                                      JmbControllerModel::Settings settings, int firstDrive);
    std::shared_ptr<ImageDisk> disk(const std::string& name) const;
    JmbControllerModel* controller(const std::string& name) const;
    // What the drive number reaches now; null when nothing.
    std::shared_ptr<Drive> driveAt(int number) const;

  private:
    struct Controller {
        std::string name;
        std::unique_ptr<JmbControllerModel> model;
        int firstDrive = 0;
    };

    void addDiskSection(const DescriptionSection& s, const std::string& imageFolder);
    void addControllerSection(const DescriptionSection& s);
    void addRaidSection(const DescriptionSection& s);
    void addScenarioSection(const DescriptionSection& s);

    std::map<std::string, std::shared_ptr<ImageDisk>> disks_;
    std::map<int, std::shared_ptr<Drive>> direct_;
    std::vector<Controller> controllers_;
    const platform::Clock* clock_ = nullptr;
};

// Section names of the storage part of a description.
inline const std::vector<std::string> kStorageSections = {"disk", "jmb39x", "raid",
                                                          "raid-scenario"};

}  // namespace qmv::machine
