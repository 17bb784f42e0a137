/*
 * Binds the storage box's SDK library at run time and turns its C-style calls into strings and
 * booleans. BindSteelVineSdk comes first; while no entries are bound, the text getters give
 * kNoSdkText and the box and volume queries return false. Each text getter hands the SDK a fresh
 * buffer and passes the result code, buffer and length through narrow. close() ends the session
 * and drops the library. ScanRAIDControl and IsSteelVineServiceRunning work without the library,
 * because they ask the registry and COM instead.
 */
#include "monitor/raid/SteelVineSdk.h"

#include <vector>

#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

// The library's entries (the callee removes the arguments on the system it
// was made for; one convention here).
using OpenSystemFn = int32_t (*)();
using CloseSystemFn = int32_t (*)();
using BoxFn = int32_t (*)(uint32_t* box);
using VolumeCountFn = int32_t (*)(uint32_t box, uint32_t* count);
using DriveStatusFn = int32_t (*)(uint32_t box, uint32_t drive, uint16_t* text, uint32_t* length,
                                  uint8_t* scratch);
using IndexedTextFn = int32_t (*)(uint32_t box, uint32_t index, uint16_t* text, uint32_t* length);
using BoxTextFn = int32_t (*)(uint32_t box, uint16_t* text, uint32_t* length);
using DriveUsageFn = int32_t (*)(uint32_t box, uint32_t drive, uint32_t extra, uint16_t* text,
                                 uint32_t* length);

constexpr uint32_t kTextUnits = 1024;  // the length handed in
constexpr size_t kScratchBytes = 1024;
// One less than kTextUnits, so even a completely filled buffer gives 1023 characters.
constexpr size_t kMostCharacters = 1023;

constexpr char kDiskEnumKey[] = "SYSTEM\\CurrentControlSet\\Services\\Disk\\Enum";
constexpr char kExternalDisk[] = "DiskExternal";
constexpr char kServiceQuery[] = "SELECT * FROM Win32_Service where Name='SteelVine.exe'";
constexpr char kRunning[] = "Running";

// Each returned unit becomes one character: its low byte.
std::string narrow(int32_t result, const std::vector<uint16_t>& units, uint32_t length) {
    // A failed call and an empty answer look the same to the caller: both give "--".
    if (result != 0 || length == 0) return kNoSdkText;
    std::string text;
    // The length the SDK reports is capped by the buffer and by kMostCharacters: 5 gives 5
    // characters, while 1024 and 5000 both give 1023, so the loop stays inside units.
    const size_t n = std::min<size_t>({length, units.size(), kMostCharacters});
    // The high byte is dropped: 0x0041 and 0x0141 both become 'A'.
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(units[i] & 0xFF));
    return text;
}

// The UTF-16 buffer holds as many units as the length handed in says, so an
// SDK that fills the length it was given stays inside it.
struct TextBuffer {
    std::vector<uint16_t> units = std::vector<uint16_t>(kTextUnits, 0);
    // Used both ways: it goes in as the buffer's size, and after the call narrow reads it as the
    // number of units returned.
    uint32_t length = kTextUnits;
};

}  // namespace

// Exists only once all thirteen entries were found, so the methods test entries_ as a whole and
// not each pointer.
struct SteelVineSdk::Entries {
    OpenSystemFn OpenSystem = nullptr;
    CloseSystemFn CloseSystem = nullptr;
    BoxFn FirstBox = nullptr;
    VolumeCountFn LogicalVolumeCount = nullptr;
    DriveStatusFn DriveStatus = nullptr;
    IndexedTextFn DriveSN = nullptr;
    IndexedTextFn Policy = nullptr;
    IndexedTextFn DeviceCapacity = nullptr;
    BoxFn CurrentBox = nullptr;
    BoxTextFn BoxSerialNumber = nullptr;
    IndexedTextFn DriveExpectedSN = nullptr;
    IndexedTextFn VolumeCapacity = nullptr;
    DriveUsageFn DriveUsage = nullptr;
};

SteelVineSdk::SteelVineSdk(const platform::SystemServices* system) : system_(system) {}

// Defined here because the unique_ptr can only delete Entries where the type is complete.
// CloseSystem is not called on this path; that is the job of close().
SteelVineSdk::~SteelVineSdk() = default;

// The entries point into the loaded library, so they go before the module does.
void SteelVineSdk::unbind() {
    entries_.reset();
    module_.reset();
}

bool SteelVineSdk::BindSteelVineSdk() {
    unbind();
    if (system_ == nullptr || system_->modules == nullptr) return false;
    module_ = system_->modules->load(kSdkLibraryName);
    if (!module_) return false;
    auto e = std::make_unique<Entries>();
    // Stores the export in the given slot, cast to that slot's own function type. False on a null
    // symbol, which ends the && chain below at the first missing name.
    auto find = [this](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(module_->symbol(name));
        return entry != nullptr;
    };
    // A missing entry point leaves the whole library unbound.
    const bool all =
        find(e->OpenSystem, "OpenSystem") && find(e->CloseSystem, "CloseSystem") &&
        find(e->FirstBox, "FirstBox") && find(e->LogicalVolumeCount, "LogicalVolumeCount") &&
        find(e->DriveStatus, "DriveStatus") && find(e->DriveSN, "DriveSN") &&
        find(e->Policy, "Policy") && find(e->DeviceCapacity, "DeviceCapacity") &&
        find(e->CurrentBox, "CurrentBox") && find(e->BoxSerialNumber, "BoxSerialNumber") &&
        find(e->DriveExpectedSN, "DriveExpectedSN") && find(e->VolumeCapacity, "VolumeCapacity") &&
        find(e->DriveUsage, "DriveUsage");
    if (!all) {
        unbind();
        openState_ = -1;
        return false;
    }
    // From here on the getters reach the library, even when OpenSystem returns non-zero. isOpen()
    // tells the two cases apart, and close() skips CloseSystem after a failed open.
    entries_ = std::move(e);
    openState_ = entries_->OpenSystem();
    return openState_ == 0;
}

// CloseSystem has to run before unbind, while its pointer is still there. A second call finds no
// entries and changes nothing.
void SteelVineSdk::close() {
    if (entries_ && openState_ == 0) entries_->CloseSystem();
    openState_ = -1;
    unbind();
}

// The box number is meaningful only when this returns true; with no library bound it is left
// untouched.
bool SteelVineSdk::FirstBox(uint32_t& box) {
    return entries_ && entries_->FirstBox(&box) == 0;
}

bool SteelVineSdk::LogicalVolumeCount(uint32_t box, uint32_t& count) {
    // Cleared first, so that a caller with no library bound sees 0 and not an old count.
    count = 0;
    return entries_ && entries_->LogicalVolumeCount(box, &count) == 0;
}

// The box argument is ignored: the drive is looked up in the box that CurrentBox reports.
// DriveStatus takes a scratch buffer after the length, so this getter cannot go through
// indexedText.
std::string SteelVineSdk::GetDriveStatus(uint32_t, uint32_t drive) {
    if (!entries_) return kNoSdkText;
    uint32_t current = 0;
    entries_->CurrentBox(&current);
    TextBuffer b;
    std::vector<uint8_t> scratch(kScratchBytes, 0);
    const int32_t r =
        entries_->DriveStatus(current, drive, b.units.data(), &b.length, scratch.data());
    return narrow(r, b.units, b.length);
}

namespace {
// Works for every entry whose parameters end in text buffer and length; whatever comes before them
// (box, index, extra) is passed on in order as args.
template <class Fn, class... Args>
std::string indexedText(Fn fn, Args... args) {
    if (fn == nullptr) return kNoSdkText;
    TextBuffer b;
    const int32_t r = fn(args..., b.units.data(), &b.length);
    return narrow(r, b.units, b.length);
}
}  // namespace

std::string SteelVineSdk::GetDeviceCapacity(uint32_t box, uint32_t drive) {
    return entries_ ? indexedText(entries_->DeviceCapacity, box, drive) : kNoSdkText;
}
std::string SteelVineSdk::GetPolicy(uint32_t box, uint32_t volume) {
    return entries_ ? indexedText(entries_->Policy, box, volume) : kNoSdkText;
}
std::string SteelVineSdk::GetDriveSN(uint32_t box, uint32_t drive) {
    return entries_ ? indexedText(entries_->DriveSN, box, drive) : kNoSdkText;
}
std::string SteelVineSdk::GetExpectedDriveSN(uint32_t box, uint32_t drive) {
    return entries_ ? indexedText(entries_->DriveExpectedSN, box, drive) : kNoSdkText;
}
std::string SteelVineSdk::GetVolumeCapacity(uint32_t box, uint32_t volume) {
    return entries_ ? indexedText(entries_->VolumeCapacity, box, volume) : kNoSdkText;
}
std::string SteelVineSdk::GetBoxSerialNumber(uint32_t box) {
    return entries_ ? indexedText(entries_->BoxSerialNumber, box) : kNoSdkText;
}
std::string SteelVineSdk::GetDriveUsage(uint32_t box, uint32_t drive, uint32_t extra) {
    return entries_ ? indexedText(entries_->DriveUsage, box, drive, extra) : kNoSdkText;
}

int SteelVineSdk::ScanRAIDControl() {
    if (system_ == nullptr || system_->registry == nullptr) return 0;
    auto key = system_->registry->openLocalMachine(kDiskEnumKey);
    if (!key) return 0;
    const auto count = key->readInteger("Count");
    if (!count || *count == 0) return 0;
    // The value names are the numbers as text: a Count of 2 reads "0" and "1". A missing value is
    // skipped, and kExternalDisk may stand anywhere in the text but must match in case.
    for (uint32_t n = 0; n < *count; ++n) {
        const auto value = key->readString(std::to_string(n));
        if (value && value->find(kExternalDisk) != std::string::npos) return 1;
    }
    return 0;
}

bool SteelVineSdk::IsSteelVineServiceRunning() {
    platform::ComRuntime* com = system_ != nullptr ? system_->com : nullptr;
    if (com == nullptr) return false;
    const auto objects = com->query(kServiceQuery);
    // A failed query also uninitialises the COM runtime. A query that succeeds with no objects
    // does not: it leaves state empty, which reads as not running.
    if (!objects) {
        com->uninitialize();
        return false;
    }
    std::string state;
    for (const auto& object : *objects) {
        auto it = object.find("State");
        // Each object overwrites the one before, so the last decides; a missing or null State
        // counts as empty.
        state = it != object.end() && it->second ? *it->second : std::string();
        platform::outputDebugString(state);
    }
    return state == kRunning;
}

}  // namespace qmv::monitor
