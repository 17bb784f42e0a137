/*
 * Builds the disks, controllers, RAIDs and scenario steps of a description and finds which drive
 * answers a given number. The constructor reads the sections kind by kind, and each later kind
 * looks up by name what an earlier one registered in the shared maps and list. An open goes from
 * the device name to a number, then through driveAt, and ends in a handle on the drive found.
 * Disks are held by shared pointers, so the name map, a direct drive and a controller port can all
 * refer to the same one. Code can build the same setup with addDisk, attachDrive and
 * addController, which skip the checks made on sections.
 */
#include "machine/storage/Storage.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/system/RunEnvironment.h"

namespace qmv::machine {

namespace {

namespace err = platform::device_error;
// Limits the drive and first-drive keys to 0 to 15; attachDrive and driveAt take a number as
// given.
constexpr int kDriveNumbers = 16;
// Checked for described controllers only; addController itself has no limit.
constexpr int kMaxControllers = 8;

// Adapts an image disk to the Drive interface, turning the disk's plain failure into a device
// error code. It calls the disk without a null check, so it must be given a real one.
class DirectDrive final : public Drive {
  public:
    explicit DirectDrive(std::shared_ptr<ImageDisk> disk) : disk_(std::move(disk)) {}
    bool read(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t& error) override {
        // The right side runs only when the disk fails: it sets the error, and the comma operator
        // then makes the result false. On success error keeps what the caller had in it.
        return disk_->read(offset, buffer, length) || (error = err::SectorNotFound, false);
    }
    bool write(uint64_t offset, const uint8_t* buffer, uint32_t length, uint32_t& error) override {
        return disk_->write(offset, buffer, length) || (error = err::SectorNotFound, false);
    }
    const DriveIdentity* identity() const override { return &disk_->identity(); }

  private:
    std::shared_ptr<ImageDisk> disk_;
};

// An absent key and a blank value both give an empty list. Order and duplicates are kept, so the
// caller must judge repeated numbers.
std::vector<int> integerList(const DescriptionSection& s, const std::string& key, int max) {
    std::vector<int> values;
    const auto* e = s.find(key);
    if (e == nullptr) return values;
    std::istringstream in(e->value);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        // Base 0 also takes hexadecimal and octal: "0x3" gives 3 and "010" gives 8. In "3x" the
        // end stops at the x, so the word is refused; a number too large for long comes back as
        // the largest long and fails the upper limit.
        const long v = std::strtol(word.c_str(), &end, 0);
        if (*end != '\0' || v < 0 || v > max)
            s.fail(*e, "'" + word + "' is not a number from 0 to " + std::to_string(max));
        values.push_back(static_cast<int>(v));
    }
    return values;
}

}  // namespace

// A disk folder set for the run is used as it stands, with no machine name added. Otherwise
// "/a/box/pc.txt" read by user 1000 gives "qmv-disks-1000/box" under the temporary folder, and a
// bare "box.txt", having no parent folder, gives the same through its stem.
std::string Storage::defaultImageFolder(const std::string& descriptionFile) {
    if (std::string disks = platform::runvar::diskFolder(); !disks.empty()) return disks;
    const std::filesystem::path file(descriptionFile);
    std::string machine = file.parent_path().filename().string();
    if (machine.empty()) machine = file.stem().string();
    return (std::filesystem::temp_directory_path() / ("qmv-disks-" + std::to_string(::getuid())) /
            machine)
        .string();
}

Storage::Storage(const MachineDescription& description, const std::string& imageFolder) {
    // Each kind is read in full before the next, so a section may name something written further
    // down in the description. Controllers need the disks to exist, RAIDs need the ports filled,
    // and scenario steps need both controllers and disks.
    for (const auto* s : description.all("disk")) addDiskSection(*s, imageFolder);
    for (const auto* s : description.all("jmb39x")) addControllerSection(*s);
    for (const auto* s : description.all("raid")) addRaidSection(*s);
    for (const auto* s : description.all("raid-scenario")) addScenarioSection(*s);
}

// The drive key is optional: without it the disk is only known by name, for a controller port or a
// scenario step to use.
void Storage::addDiskSection(const DescriptionSection& s, const std::string& imageFolder) {
    s.allowOnly({"drive", "image", "sectors", "model", "serial", "firmware", "smart"});
    if (s.argument.empty()) s.fail("a disk needs a name: [disk NAME]");
    if (disks_.count(s.argument) != 0) s.fail("disk '" + s.argument + "' given twice");
    DriveIdentity id;
    id.model = s.requiredText("model");
    id.serial = s.requiredText("serial");
    id.firmware = s.text("firmware", id.firmware);
    // The upper limit is 2 to the power of 40, which needs the 64-bit shift because an int would
    // overflow.
    id.sectors = static_cast<uint64_t>(s.integer("sectors", 0x4000000, 64, int64_t{1} << 40));
    id.smart = s.boolean("smart", true);
    // Dereferencing the result of find relies on requiredText having refused a section without the
    // key.
    if (id.model.size() > 40) s.fail(*s.find("model"), "longer than 40 characters");
    if (id.serial.size() > 20) s.fail(*s.find("serial"), "longer than 20 characters");
    std::filesystem::path image = s.text("image", s.argument + ".img");
    // An absolute image path is kept as written; for [disk a] without an image key this gives
    // "a.img" in the image folder.
    if (image.is_relative()) image = std::filesystem::path(imageFolder) / image;
    addDisk(s.argument, image.string(), id);
    if (const auto* e = s.find("drive")) {
        const int number = static_cast<int>(s.integer("drive", 0, 0, kDriveNumbers - 1));
        // Compares with direct drives only. A number may also fall in a controller's range, and
        // then driveAt gives the direct drive.
        if (direct_.count(number) != 0) s.fail(*e, "drive " + e->value + " is taken");
        attachDrive(number, s.argument);
    }
}

void Storage::addControllerSection(const DescriptionSection& s) {
    s.allowOnly({"first-drive", "firmware-version", "firmware-date", "id", "rebuild-seconds",
                 "hardware-monitor", "port0", "port1", "port2", "port3", "port4"});
    if (s.argument.empty()) s.fail("a controller needs a name: [jmb39x NAME]");
    if (controller(s.argument) != nullptr) s.fail("controller '" + s.argument + "' given twice");
    if (controllers_.size() >= kMaxControllers) s.fail("too many controllers");
    JmbControllerModel::Settings settings;
    // An absent key passes the model's own default back in, so the defaults stay in one place, the
    // Settings type.
    settings.firmwareVersion =
        static_cast<uint16_t>(s.integer("firmware-version", settings.firmwareVersion, 0, 0xFFFF));
    settings.firmwareDate =
        static_cast<uint16_t>(s.integer("firmware-date", settings.firmwareDate, 0, 0xFFFF));
    settings.id = static_cast<uint16_t>(s.integer("id", 0, 0, 0xFFFF));
    settings.rebuildSeconds =
        static_cast<uint32_t>(s.integer("rebuild-seconds", settings.rebuildSeconds, 0, 1000000));
    settings.hw.present = s.boolean("hardware-monitor", true);
    auto& model = addController(
        s.argument, settings, static_cast<int>(s.integer("first-drive", 1, 0, kDriveNumbers - 1)));
    for (int p = 0; p < kJmbPorts; ++p) {
        const auto* e = s.find("port" + std::to_string(p));
        if (e == nullptr) continue;
        auto d = disk(e->value);
        // The lines after a fail count on it not returning; here a null disk would otherwise go on
        // to attach.
        if (d == nullptr) s.fail(*e, "no disk '" + e->value + "'");
        if (!model.attach(p, d)) s.fail(*e, "disk '" + e->value + "' is already on a port");
    }
}

void Storage::addRaidSection(const DescriptionSection& s) {
    s.allowOnly({"controller", "name", "serial", "level", "ports"});
    auto* model = controller(s.requiredText("controller"));
    if (model == nullptr) s.fail(*s.find("controller"), "no such controller");
    const auto ports = integerList(s, "ports", kJmbPorts - 1);
    // The serial falls back to the section's argument. A negative result means the model refused
    // the RAID, which is reported against the whole section.
    const int v = model->defineRaid(s.requiredText("name"), s.text("serial", s.argument),
                                    static_cast<uint8_t>(s.integer("level", 1, 0, 10)), ports);
    if (v < 0) s.fail("cannot build this RAID: its ports need single disks, one each");
}

// Fills one step from the section and hands it to the named controller. The keys are read whatever
// the action is, so a key the action has no use for is accepted too.
void Storage::addScenarioSection(const DescriptionSection& s) {
    s.allowOnly({"controller", "at", "action", "port", "to", "raid", "disk", "flags", "name",
                 "serial", "level", "ports", "voltage", "raw"});
    auto* model = controller(s.requiredText("controller"));
    if (model == nullptr) s.fail(*s.find("controller"), "no such controller");
    JmbScenarioStep step;
    static const std::vector<std::string> kActions = {
        "unplug",         "plug",   "move",   "disk-error", "degrade", "rebuild",
        "finish-rebuild", "create", "delete", "voltage",    "restart", "clear-error"};
    // Called only to refuse a missing action: choice falls back to index 0, which would silently
    // turn the step into an "unplug".
    s.requiredText("action");
    step.action = kActions[static_cast<size_t>(s.choice("action", kActions, 0))];
    step.atMs = s.integer("at", 0, 0, int64_t{1} << 50);
    // The fallback of -1 lies outside the accepted range, so an absent port, to or raid can be
    // told from number 0.
    step.port = static_cast<int>(s.integer("port", -1, 0, kJmbPorts - 1));
    step.to = static_cast<int>(s.integer("to", -1, 0, kJmbPorts - 1));
    step.raid = static_cast<int>(s.integer("raid", -1, 0, kJmbRaids - 1));
    step.flags = static_cast<uint16_t>(s.integer("flags", 1, 0, 0x3FFF));
    // A voltage step reuses two fields, overwriting what was just read: "voltage" 2 with "raw" 100
    // becomes port 2 and flags 100.
    if (step.action == "voltage") {
        step.port = static_cast<int>(s.integer("voltage", 0, 0, 2));
        step.flags = static_cast<uint16_t>(s.integer("raw", 0, 0, 255));
    }
    if (const auto* e = s.find("disk")) {
        step.disk = disk(e->value);
        if (step.disk == nullptr) s.fail(*e, "no disk '" + e->value + "'");
    }
    step.name = s.text("name", "");
    step.serial = s.text("serial", step.name);
    step.level = static_cast<uint8_t>(s.integer("level", 1, 0, 10));
    step.ports = integerList(s, "ports", kJmbPorts - 1);
    model->addScenarioStep(std::move(step));
}

// Reaches the controllers that exist now; later ones get the stored clock in addController, so
// either order works. The clock is not owned.
void Storage::setClock(const platform::Clock* clock) {
    clock_ = clock;
    for (auto& c : controllers_) c.model->setClock(clock);
}

std::shared_ptr<ImageDisk> Storage::addDisk(const std::string& name, const std::string& imagePath,
                                            DriveIdentity identity) {
    auto d = std::make_shared<ImageDisk>(imagePath, std::move(identity));
    // A name already in the map gets the new disk, while drives holding the old one keep it
    // through their own pointer.
    disks_[name] = d;
    return d;
}

// The name must already be registered, since DirectDrive uses the disk unchecked. A number already
// in use is replaced.
void Storage::attachDrive(int number, const std::string& name) {
    direct_[number] = std::make_shared<DirectDrive>(disk(name));
}

JmbControllerModel& Storage::addController(const std::string& name,
                                           JmbControllerModel::Settings settings, int firstDrive) {
    // The model lives on the heap, so the returned reference stays valid when the vector grows and
    // moves its entries.
    controllers_.push_back({name, std::make_unique<JmbControllerModel>(settings), firstDrive});
    controllers_.back().model->setClock(clock_);
    return *controllers_.back().model;
}

std::shared_ptr<ImageDisk> Storage::disk(const std::string& name) const {
    auto it = disks_.find(name);
    return it == disks_.end() ? nullptr : it->second;
}

JmbControllerModel* Storage::controller(const std::string& name) const {
    for (const auto& c : controllers_) {
        if (c.name == name) return c.model.get();
    }
    return nullptr;
}

// Direct drives win over controllers, and an earlier controller wins over a later one where ranges
// overlap.
std::shared_ptr<Drive> Storage::driveAt(int number) const {
    if (auto it = direct_.find(number); it != direct_.end()) return it->second;
    for (const auto& c : controllers_) {
        // Asked anew on each call, so the answer follows changes in the controller. With a first
        // drive of 1 and two drives presented, numbers 1 and 2 are answered here; 3 gives k = 2
        // and the search goes on.
        const auto drives = c.model->presentedDrives();
        const int k = number - c.firstDrive;
        if (k >= 0 && k < static_cast<int>(drives.size())) return drives[k];
    }
    return nullptr;
}

std::unique_ptr<platform::DeviceHandle> Storage::open(const std::string& name, uint32_t& error) {
    const int number = platform::physicalDriveNumber(name);
    // A negative number means the name is not a physical drive; it ends in the same error as a
    // number nothing answers.
    auto drive = number >= 0 ? driveAt(number) : nullptr;
    if (drive == nullptr) {
        error = err::FileNotFound;
        return nullptr;
    }
    return makeDriveHandle(std::move(drive));
}

}  // namespace qmv::machine
