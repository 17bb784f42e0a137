// The storage box route: the adapter over the registry, the management
// service and the SDK library (our stand-in, linked to the box model of a
// machine description), the start-up waits in virtual time, and DetectRAID
// with the status indicator and the disk alarms.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "machine/Machine.h"
#include "monitor/raid/SteelVineSdk.h"
#include "monitor/settings/Language.h"
#include "platform/modules/ModuleLoader.h"
#include "tests/monitor/raid/RaidFixture.h"

namespace qmv::monitor::test_support {
namespace {

namespace fs = std::filesystem;

// Times in the drive and volume lines are seconds of virtual time, so drive 0 reads WrongSlot from
// second 10 until it is Normal again at 20. The second Enum entry contains DiskExternal, which is
// what makes the start-up look for a box at all. Some tests change a copy of this text by find and
// replace. An edit here must keep those pieces letter for letter, because a search that finds
// nothing makes std::string::replace throw.
constexpr char kBoxMachine[] = R"(
[os]
platform = nt
version = 6.1
architecture = x64
[registry SYSTEM\CurrentControlSet\Services\Disk\Enum]
Count = dword:2
0 = IDE\DiskQMV_SSD\5&1a
1 = USBSTOR\Disk&Ven_QMV&Prod_DiskExternal&Rev_1.00\7&2c
[service SteelVine.exe]
state = running
[storage-box]
open-after = 5
drive0-status = 0:Normal 10:WrongSlot 20:Normal
drive0-capacity = 931.5 GB
drive1-status = 0:Normal 60:Unplugged 120:Normal 180:Rebuilding 240:VerifyingRebuild 300:Normal 400:UnpluggedAndError
drive1-capacity =
volumes = 0:2
volume0-policy = Mirror
volume1-policy = Stripe
)";

// Each test calls machine() first and start() after it, since start() already uses the services,
// the library and the indicator that machine() puts in place. After that, at() drives the monitor
// cycle through the box's scenario.
class SteelVineTest : public RaidFixture {
  protected:
    SteelVineTest() : RaidFixture({}, false) {}

    // The machine from the text, the SDK library beside the program (or not).
    void machine(std::string text, bool sdkBeside = true) {
        // The description is parsed from the string, and box.conf is only the name passed along
        // with it. A new machine per test keeps one test's scenario from reaching the next.
        pc = std::make_unique<machine::Machine>(
            machine::MachineDescription::parse(text, "box.conf"));
        pc->setStateFolder(folder / "state");
        pc->attachClock(p.clock);
        // The link is set by a free function and not on an object, so it outlives the fixture
        // unless it is taken back. A description without a storage box sets it to null.
        platform::setStorageBoxLink(pc->storageBox() ? pc->storageBox()->link() : nullptr);
        // The copy goes into the folder that the module loader was built with, so the adapter can
        // load the library by its bare name.
        if (sdkBeside)
            fs::copy_file(QMV_SDKENGINE, host.program.parent_path() / "SDKEngine.dll",
                          fs::copy_options::overwrite_existing);
        // SystemServices holds plain pointers: the machine, the loader and this struct must stay
        // alive as long as the monitor uses them. The services struct gets its pointer last, when
        // all parts are filled in.
        system.services = &pc->services();
        system.modules = &modules;
        system.registry = &pc->registry();
        system.com = &pc->com();
        services.system = &system;
        // The bus is a map from register to value. A register that was not set reads as 0, because
        // operator[] creates it, and a write reports success and is counted.
        raid.setIndicatorBus({[this](uint8_t reg) { return indicator[reg]; },
                              [this](uint8_t reg, uint8_t value) {
                                  indicator[reg] = value;
                                  ++indicatorWrites;
                                  return true;
                              }});
        // Four letters and four blanks fill the eight registers 0xF8 to 0xFF. They go straight
        // into the map, past the write function, so indicatorWrites still counts only what the
        // monitor writes.
        const std::string signature = "QMV1    ";
        for (size_t i = 0; i < signature.size(); ++i)
            indicator[static_cast<uint8_t>(0xF8 + i)] = static_cast<uint8_t>(signature[i]);
    }
    // The body runs before the members are destroyed, so the link is cleared while the box it
    // points to still exists.
    ~SteelVineTest() override { platform::setStorageBoxLink(nullptr); }

    // The time is absolute, counted from the start of the clock, and exactly one cycle runs at it.
    // Scenario steps that lie between two calls are passed over: a test sees a state only if it
    // stops inside it.
    void at(int64_t seconds) {
        p.clock.advanceTo(seconds * 1000);
        cycle.run();
    }

    // Declared before the structs that point into it, so it is destroyed after them.
    std::unique_ptr<machine::Machine> pc;
    platform::DlModuleLoader modules{host.program.parent_path()};
    platform::SystemServices system;
    // Register 0 is 1 once the box is open; registers 1 and 2 belong to drives 0 and 1. The tests
    // expect 1 for normal, 0 for a wrong slot, 3 for rebuilding and 5 for verifying.
    std::map<uint8_t, uint8_t> indicator;
    int indicatorWrites = 0;
};

// Follows both drives through the whole scenario. Each stop is one second after a change in the
// description, so one cycle meets the new state. The order matters, because the expected popup and
// alarm depend on the state that the drive had in the cycle before.
TEST_F(SteelVineTest, BoxOpensAfterItsSoftwareIsReadyAndTheStepFollowsTheDrives) {
    machine(kBoxMachine);
    start();
    ASSERT_EQ(state.RaidKind, 1);
    EXPECT_EQ(p.clock.monotonicMs(), 5000);  // OpenSystem every second until ready
    EXPECT_TRUE(raid.indicatorFound());
    EXPECT_FALSE(raid.storageSystemFailed());
    EXPECT_EQ(indicator[0], 1);

    at(6);
    EXPECT_EQ(status(0), "msg 78");
    EXPECT_EQ(capacity(0), "931.5 GB");
    EXPECT_EQ(capacity(1), "--");  // an empty answer
    EXPECT_EQ(form.StringGrid2->cell(1, 1), "Mirror");
    EXPECT_EQ(form.StringGrid2->cell(1, 2), "Stripe");
    // Both drives are normal in the first cycle.
    EXPECT_EQ((std::pair{indicator[1], indicator[2]}), (std::pair<uint8_t, uint8_t>{1, 1}));

    at(11);  // WrongSlot is state 5 on this backend, with its popup size and blinking
    EXPECT_EQ(status(0), "msg 114");
    EXPECT_EQ(message(), "msg 86");
    // The expected size follows from the message number: 86 % 7 is 2, so the popup has size 12. A
    // size taken from another message would most likely differ.
    EXPECT_EQ(alarms.PopupFontSize, 10 + 86 % 7);
    EXPECT_TRUE(form.BlinkTimer->enabled());
    EXPECT_EQ(indicator[1], 0);
    at(21);
    EXPECT_EQ(popupsHidden, 0);  // from state 5: the popup stays

    at(61);
    EXPECT_EQ(status(1), "msg 80");
    EXPECT_EQ(message(), "msg 93");
    at(121);  // back: plugged in again, which is no alarm
    EXPECT_EQ(status(1), "msg 111");
    EXPECT_FALSE(alarms.bit(19));
    EXPECT_EQ(message(), "msg 75");
    // Drive 1 is still in the same state one second later. The text must stay and no second popup
    // may come, because a popup belongs to a change and not to each cycle.
    const size_t popups = popupTexts.size();
    at(122);
    EXPECT_EQ(status(1), "msg 111");
    EXPECT_EQ(popupTexts.size(), popups);
    // At 180 the disk rebuilds, and at 240 it verifies. The two have their own texts and their own
    // indicator values, 3 and 5.
    at(181);
    EXPECT_EQ(status(1), "msg 79");
    EXPECT_EQ(indicator[2], 3);
    at(241);
    EXPECT_EQ(status(1), "msg 112");
    EXPECT_EQ(indicator[2], 5);
    at(301);  // from verifying (state 3) back to normal: the popup goes
    EXPECT_EQ(status(1), "msg 78");
    EXPECT_EQ(popupsHidden, 1);
    // No alarm bit of either drive may be left behind once both are normal.
    EXPECT_EQ(alarms.AlarmWord, 0u);
    at(401);  // a word outside the list
    EXPECT_EQ(status(1), "msg 117");
    EXPECT_EQ(message(), "msg 97");
}

// Message 80 is translated: in German the cells are compared with its
// German text, and a disk that comes back is still found plugged in again.
TEST_F(SteelVineTest, GermanUnpluggedDiskComesBackAsPluggedInAgain) {
    // The tables must hold the German texts before the first cycle runs, since the step writes
    // them into the grid and compares against them later.
    LoadMessages(tables, form, fs::path(QMV_SOURCE_DIR) / "lang", "Deutsch", host);
    // Stops here if the file was not loaded; the later checks would then say nothing about a
    // translated text.
    ASSERT_EQ(tables.message(80), "Getrennt");
    machine(kBoxMachine);
    start();
    at(61);
    EXPECT_EQ(status(1), "Getrennt");
    EXPECT_EQ(message(), "RAID-Platte #1 getrennt");
    // Bit 19 is set while disk 1 is unplugged and must be cleared when it returns.
    EXPECT_TRUE(alarms.bit(19));
    at(121);
    EXPECT_EQ(status(1), "Wieder verbunden");
    EXPECT_FALSE(alarms.bit(19));
    EXPECT_EQ(message(), "Systemstatus normal");
}

TEST_F(SteelVineTest, ComSecurityNeverReadyShowsMessage121AndGoesOn) {
    // COM security never comes up: message 121, and the route goes on.
    std::string text = kBoxMachine;
    // The value -1 stands for a failure without end. The section is added at the end, so the rest
    // of the box stays as it is and could open normally.
    text += "[com]\nsecurity-fails-for = -1\n";
    machine(text);
    start();
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, "msg 121");
    EXPECT_EQ(state.RaidKind, 1);
    // The wait gives up after 600000 ms, ten minutes of virtual time. By then the 5 seconds that
    // the box needs to open are long over, so opening adds nothing to the total.
    EXPECT_EQ(p.clock.monotonicMs(), 600000);
}

TEST_F(SteelVineTest, ServiceNeverRunningIsWaitedForThenTheRouteGoesOn) {
    std::string text = kBoxMachine;
    // This must match the section in kBoxMachine exactly, line breaks included.
    const std::string running = "[service SteelVine.exe]\nstate = running\n";
    text.replace(text.find(running), running.size(), "[service SteelVine.exe]\nstate = stopped\n");
    machine(text);
    start();
    // The same ten-minute bound as for COM security, but here it ends without a message box, and
    // RAID monitoring stays on.
    EXPECT_EQ(p.clock.monotonicMs(), 600000);
    EXPECT_TRUE(p.ui.boxes.empty());
    EXPECT_EQ(state.RaidKind, 1);
    EXPECT_TRUE(settings.RaidMonitorEnable);
}

TEST_F(SteelVineTest, SdkThatNeverOpensSwitchesRaidOffWithMessage122) {
    std::string text = kBoxMachine;
    // 14 is the length of "open-after = 5"; the replacement may be longer. With -1 the box does
    // not open at any time.
    text.replace(text.find("open-after = 5"), 14, "open-after = -1");
    machine(text);
    start();
    EXPECT_EQ(p.clock.monotonicMs(), 600000);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, "msg 122");
    EXPECT_EQ(p.ui.boxes[0].caption, "Warning");
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 122");
    // The tab stays and says why; the reason has the grids' room to wrap in.
    EXPECT_TRUE(form.RAIDTab->visible());
    // Compare the case without an external disk, where the tab is hidden. Here a box was found but
    // could not be opened, so the user gets to read the reason.
    EXPECT_TRUE(form.RAIDTab->tabVisible());
    EXPECT_TRUE(form.RAIDStatus->visible());
    EXPECT_FALSE(form.RAIDStatus->autoSize);
    EXPECT_GE(form.RAIDStatus->bounds().height, 100);
    EXPECT_FALSE(form.StringGrid1->visible());
    EXPECT_FALSE(form.StringGrid2->visible());
    EXPECT_FALSE(settings.RaidMonitorEnable);
    // The indicator is left alone when the box did not open: not even register 0 is written.
    EXPECT_EQ(indicatorWrites, 0);
    EXPECT_TRUE(raid.storageSystemFailed());  // the alarm mail leaves its RAID lines out
}

TEST_F(SteelVineTest, NoExternalDiskInTheEnumerationMeansNoBox) {
    std::string text = kBoxMachine;
    // Both words have 12 letters, so only the name changes. With no DiskExternal in the list the
    // scan finds nothing, and the SDK route is not taken.
    text.replace(text.find("DiskExternal"), 12, "DiskInternal");
    machine(text);
    start();
    EXPECT_EQ(state.RaidKind, 0);
    EXPECT_EQ(form.RAIDStatus->caption(), "msg 123");
    EXPECT_FALSE(form.RAIDTab->tabVisible());
}

TEST_F(SteelVineTest, BoxWithoutVolumeShowsUnknownDisksAfterItsBound) {
    std::string text = kBoxMachine;
    // The box opens as usual but reports zero volumes from the start, so the wait under test falls
    // into the first cycle and not into the start-up.
    text.replace(text.find("volumes = 0:2"), 13, "volumes = 0:0");
    machine(text);
    start();
    const int64_t before = p.clock.monotonicMs();
    cycle.run();
    // The step waits one second between two tries and not after the last, so n tries cost n - 1
    // seconds.
    EXPECT_EQ(p.clock.monotonicMs() - before, (SteelVineStep::kVolumeTries - 1) * 1000);
    EXPECT_EQ(status(0), "msg 117");
    EXPECT_EQ(status(1), "msg 117");
    EXPECT_EQ(message(), "msg 97");
    EXPECT_TRUE(debug.has("SteelVine: the box reports no logical volume"));
}

// The adapter on hand-made system parts.
class FakeKey : public platform::RegistryKey {
  public:
    // The values are copied, but the list of reads stays with the registry. The adapter owns the
    // key and may drop it before the test counts the reads.
    explicit FakeKey(std::map<std::string, std::string> values, std::vector<std::string>& reads)
        : values_(std::move(values)), reads_(reads) {}
    std::optional<uint32_t> readInteger(const std::string& name) override {
        // Noted before the lookup, so an attempt to read a missing name counts as well.
        reads_.push_back(name);
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        return static_cast<uint32_t>(std::stoul(it->second));
    }
    std::optional<std::string> readString(const std::string& name) override {
        reads_.push_back(name);
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }

  private:
    std::map<std::string, std::string> values_;
    std::vector<std::string>& reads_;
};

class FakeRegistry : public platform::Registry {
  public:
    // Only the exact path opens. For another path, or with present set to false, the answer is
    // null, which stands for a key that does not exist.
    std::unique_ptr<platform::RegistryKey> openLocalMachine(const std::string& path) override {
        if (path != "SYSTEM\\CurrentControlSet\\Services\\Disk\\Enum" || !present) return nullptr;
        return std::make_unique<FakeKey>(values, reads);
    }
    bool present = true;
    std::map<std::string, std::string> values;
    std::vector<std::string> reads;
};

class FakeCom : public platform::ComRuntime {
  public:
    bool initialize() override { return true; }
    bool initializeSecurity() override { return true; }
    void uninitialize() override { ++uninitialised; }
    // Keeps the query text for the test to compare. An answer without a value stands for a failed
    // query, an empty list for a query that matched no service.
    std::optional<std::vector<platform::ManagementObject>> query(const std::string& wql) override {
        asked = wql;
        return answer;
    }
    std::optional<std::vector<platform::ManagementObject>> answer;
    std::string asked;
    int uninitialised = 0;
};

// The number of reads shows how far the scan went: one for Count and one for each entry looked at.
// With Count 2 and the match in entry 1 that makes three. A missing entry 0 is still asked for and
// counts, while a missing Count ends the scan after one read.
TEST(SteelVineAdapterTest, DiskEnumerationNamesAnExternalDisk) {
    struct Case {
        std::map<std::string, std::string> values;
        int found;
        size_t reads;
    };
    const Case cases[] = {
        {{{"Count", "0"}, {"0", "USBSTOR\\DiskExternal"}}, 0, 1},  // nothing read past Count
        {{{"Count", "2"}, {"0", "IDE\\Disk"}, {"1", "USB\\Ven_QMV&DiskExternal&Rev"}}, 1, 3},
        {{{"Count", "2"}, {"1", "DiskExternal"}}, 1, 3},  // a missing value is passed over
        {{{"Count", "1"}, {"0", "IDE\\Disk"}, {"1", "DiskExternal"}}, 0, 2},
        {{{"0", "DiskExternal"}}, 0, 1},
    };
    for (const auto& c : cases) {
        FakeRegistry registry;
        registry.values = c.values;
        platform::SystemServices system;
        system.registry = &registry;
        SteelVineSdk sdk(&system);
        EXPECT_EQ(sdk.ScanRAIDControl(), c.found);
        EXPECT_EQ(registry.reads.size(), c.reads);
    }
    // Without the key there is no Count to read, and the result is the same 0 as for a list
    // without a match.
    FakeRegistry none;
    none.present = false;
    platform::SystemServices system;
    system.registry = &none;
    EXPECT_EQ(SteelVineSdk(&system).ScanRAIDControl(), 0);
}

// The adapter goes through all objects and keeps the state of the last one. Stopped then Running
// is true, Running then Stopped is false. A last object whose State is null or absent also gives
// false, so an earlier Running must not linger.
TEST(SteelVineAdapterTest, TheLastServiceObjectDecides) {
    using Objects = std::vector<platform::ManagementObject>;
    struct Case {
        std::optional<Objects> answer;
        bool running;
    };
    const Case cases[] = {
        {Objects{{{"State", "Stopped"}}, {{"State", "Running"}}}, true},
        {Objects{{{"State", "Running"}}, {{"State", "Stopped"}}}, false},
        {Objects{{{"State", "Running"}}, {{"State", std::nullopt}}}, false},
        {Objects{{{"State", "Running"}}, {{"Name", "x"}}}, false},
        {Objects{}, false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        FakeCom com;
        com.answer = c.answer;
        platform::SystemServices system;
        system.com = &com;
        SteelVineSdk sdk(&system);
        EXPECT_EQ(sdk.IsSteelVineServiceRunning(), c.running);
        EXPECT_EQ(com.asked, "SELECT * FROM Win32_Service where Name='SteelVine.exe'");
        // COM is given back once when the query failed. An empty list is still an answer, so it
        // leaves COM initialised.
        EXPECT_EQ(com.uninitialised, c.answer ? 0 : 1);
    }
}

// A library of our own for the getters' edge cases.
namespace fake_sdk {
// The library's entries are plain functions without a context argument, so the test can reach them
// only through variables at namespace level. Each case has to set both result and text.
int32_t result = 0;
std::u16string text;
uint32_t lengthIn = 0;
int32_t zero() {
    return 0;
}
int32_t box(uint32_t* b) {
    *b = 7;
    return 0;
}
int32_t count(uint32_t, uint32_t* c) {
    *c = 1;
    return 0;
}
// Copies as many units as fit, adds no terminator, and then reports the full length of the text
// even if it was cut. The text is written also when the result is an error, so the caller has to
// look at the result and not at the buffer.
int32_t fill(uint16_t* buffer, uint32_t* length) {
    lengthIn = *length;
    for (size_t i = 0; i < text.size() && i < *length; ++i) buffer[i] = text[i];
    *length = static_cast<uint32_t>(text.size());
    return result;
}
// DriveStatus takes one more pointer than the other getters; it is left unwritten here.
int32_t status(uint32_t, uint32_t, uint16_t* b, uint32_t* l, uint8_t*) {
    return fill(b, l);
}
int32_t indexed(uint32_t, uint32_t, uint16_t* b, uint32_t* l) {
    return fill(b, l);
}
int32_t boxText(uint32_t, uint16_t* b, uint32_t* l) {
    return fill(b, l);
}
int32_t usage(uint32_t, uint32_t, uint32_t, uint16_t* b, uint32_t* l) {
    return fill(b, l);
}
}  // namespace fake_sdk

class FakeModule : public platform::Module {
  public:
    void* symbol(const std::string& name) override {
        // The cast to void* drops the function's type, so the compiler can't check that a fake
        // matches the signature the adapter calls. A changed signature must be changed in both
        // places.
        static const std::map<std::string, void*> entries = {
            {"OpenSystem", reinterpret_cast<void*>(&fake_sdk::zero)},
            {"CloseSystem", reinterpret_cast<void*>(&fake_sdk::zero)},
            {"FirstBox", reinterpret_cast<void*>(&fake_sdk::box)},
            {"CurrentBox", reinterpret_cast<void*>(&fake_sdk::box)},
            {"LogicalVolumeCount", reinterpret_cast<void*>(&fake_sdk::count)},
            {"DriveStatus", reinterpret_cast<void*>(&fake_sdk::status)},
            {"DriveSN", reinterpret_cast<void*>(&fake_sdk::indexed)},
            {"Policy", reinterpret_cast<void*>(&fake_sdk::indexed)},
            {"DeviceCapacity", reinterpret_cast<void*>(&fake_sdk::indexed)},
            {"BoxSerialNumber", reinterpret_cast<void*>(&fake_sdk::boxText)},
            {"DriveExpectedSN", reinterpret_cast<void*>(&fake_sdk::indexed)},
            {"VolumeCapacity", reinterpret_cast<void*>(&fake_sdk::indexed)},
            {"DriveUsage", reinterpret_cast<void*>(&fake_sdk::usage)},
        };
        // Checked before the table, so one chosen entry can be made to disappear from an otherwise
        // complete library.
        if (name == missing) return nullptr;
        auto it = entries.find(name);
        return it == entries.end() ? nullptr : it->second;
    }
    std::string missing;
};

class FakeLoader : public platform::ModuleLoader {
  public:
    // Only the bare file name is accepted. The name of the missing entry is copied into the module
    // at loading, so a change in the loader takes effect at the next bind.
    std::unique_ptr<platform::Module> load(const std::string& path) override {
        if (path != "SDKEngine.dll") return nullptr;
        auto m = std::make_unique<FakeModule>();
        m->missing = missing;
        return m;
    }
    std::string missing;
};

// All text getters share the same rules, so each case runs through all eight of them. In the last
// case U+0141 has the low byte 0x41, which is A, and U+00E9 gives the single byte E9.
TEST(SteelVineAdapterTest, GettersTurnUnitsIntoTheirLowBytesOrDashes) {
    FakeLoader loader;
    platform::SystemServices system;
    system.modules = &loader;
    SteelVineSdk sdk(&system);
    ASSERT_TRUE(sdk.BindSteelVineSdk());
    struct Case {
        int32_t result;
        std::u16string text;
        std::string shown;
    };
    const Case cases[] = {
        {0, u"Normal", "Normal"},
        {0, u"", "--"},                   // length 0 with result 0
        {5, u"Normal", "--"},             // a failed call
        {0, u"\u0141\u00E9x", "A\xE9x"},  // one byte per unit: the low one
    };
    for (const auto& c : cases) {
        fake_sdk::result = c.result;
        fake_sdk::text = c.text;
        EXPECT_EQ(sdk.GetDriveStatus(0, 0), c.shown);
        EXPECT_EQ(sdk.GetDeviceCapacity(7, 1), c.shown);
        EXPECT_EQ(sdk.GetPolicy(7, 0), c.shown);
        EXPECT_EQ(sdk.GetDriveSN(7, 0), c.shown);
        EXPECT_EQ(sdk.GetExpectedDriveSN(7, 0), c.shown);
        EXPECT_EQ(sdk.GetVolumeCapacity(7, 0), c.shown);
        EXPECT_EQ(sdk.GetBoxSerialNumber(7), c.shown);
        EXPECT_EQ(sdk.GetDriveUsage(7, 0, 3), c.shown);
        // The getters offer room for 1024 units, counted in units and not in bytes.
        EXPECT_EQ(fake_sdk::lengthIn, 1024u);
    }
    // A text of 1024 units fills the whole buffer, and the getter returns 1023 characters of it.
    fake_sdk::result = 0;
    fake_sdk::text = std::u16string(1024, u'a');
    EXPECT_EQ(sdk.GetDriveSN(7, 0), std::string(1023, 'a'));

    // The adapter was bound before this loop. One missing entry must fail the whole bind and also
    // drop the earlier binding: the fake still holds a good text with result 0, so the dashes can
    // only come from the adapter being unbound.
    for (const char* entry : {"OpenSystem", "DriveUsage", "CurrentBox"}) {
        loader.missing = entry;
        EXPECT_FALSE(sdk.BindSteelVineSdk()) << entry;
        EXPECT_EQ(sdk.GetDriveStatus(0, 0), "--");
    }
}

}  // namespace
}  // namespace qmv::monitor::test_support
