// The monitor's driver path end to end: image copy and service start on the
// simulated system, open, bus selection, detection on the virtual clock and
// the readers, through the loaded Zendrel image.
#include <gtest/gtest.h>

#include "machine/Machine.h"
#include "monitor/driverpath/DriverSensorPath.h"
#include "monitor/hardware/ChipCodes.h"
#include "monitor/startup/ProcessState.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

using namespace qmv::monitor;

constexpr const char* kChipAt5C = "[driver-chip]\nidentification = 0x0410\naddress = 0x5C\n";

class DriverPath : public ::testing::Test {
  protected:
    void boot(const std::string& text) {
        pc = std::make_unique<machine::Machine>(machine::MachineDescription::parse(text, "t.conf"));
        pc->setStateFolder(state.path());
        pc->attachClock(clock);
        pc->driverKernel().attachClock(clock);
        devices.add(pc->driverKernel().kernel());
        DriverPathContext c;
        c.system.services = &pc->services();
        c.system.devices = &devices;
        c.system.sourceFolder = QMV_BIN_DIR;
        c.system.systemDirectory = pc->driverKernel().systemDirectory();
        c.system.showMessage = [this](const std::string& text) { shown.push_back(text); };
        c.clock = &clock;
        c.osGeneration = [] { return kOsGenerationWindows7; };
        c.osBitness = [] { return kOsBitness64; };
        c.showNoChipMessage = [this] { shown.push_back("message 4"); };
        path = std::make_unique<DriverSensorPath>(std::move(c));
    }
    static std::string chipsetWith(const std::string& chips) {
        return "[os]\nplatform = nt\nversion = 6.1\narchitecture = x64\n[chipset]\nfamily = "
               "intel-ich\n" +
               chips;
    }

    ~DriverPath() override {
        path.reset();
        pc.reset();
    }

    TempFolder state;
    platform::VirtualClock clock;
    platform::DeviceRegistry devices;
    std::unique_ptr<machine::Machine> pc;
    std::unique_ptr<DriverSensorPath> path;
    std::vector<std::string> shown;
};

TEST_F(DriverPath, ReadsEverySensorOfThe0410ChipThroughTheDriver) {
    boot(chipsetWith(
        "[driver-chip]\nidentification = 0x0410\naddress = 0x5C\nlocal = 31\ncpu = 47\n"
        "sys = 36\nfan1 = 2500\nfan2 = 1875\nvolt-3.3 = 3.3\nvolt-12 = 12\nvcore = 1.2\n"));
    int code = 0;
    ASSERT_TRUE(path->detect(code));
    EXPECT_EQ(code, chip::kDriver0410);
    // The image went to the 64-bit system's folder and the service points there.
    EXPECT_TRUE(
        std::filesystem::exists(pc->driverKernel().systemDirectory() / "DRIVERS" / "Zendrel.sys"));
    EXPECT_EQ(pc->services().find("Zendrel")->config.binaryPath, "SysWOW64\\DRIVERS\\Zendrel.sys");
    EXPECT_EQ(path->channel()->smbusBase(), 0x0400u);
    auto readers = path->readers();
    const auto t = readers->read(SensorGroup::Temperatures);
    EXPECT_EQ(t.local.value, 31u);
    EXPECT_EQ(t.cpu.value, 47u);
    EXPECT_EQ(t.sys.value, 36u);
    const auto f = readers->read(SensorGroup::Fans);
    EXPECT_EQ(f.fan1.value, 2500u);
    EXPECT_EQ(f.fan2.value, 1875u);
    const auto v = readers->read(SensorGroup::Voltages);
    EXPECT_NEAR(v.v33.value, 3.3, 0.02);
    EXPECT_NEAR(v.v12.value, 12.0, 0.13);
    EXPECT_NEAR(v.vcore.value, 1.2, 0.01);
    EXPECT_EQ(v.v5.status, ReadStatus::NoSource);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DriverPath, IdentificationDecidesTheCodeNotTheAddress) {
    struct Case {
        const char* chips;
        int code;
    };
    const Case cases[] = {
        {"[driver-chip]\nidentification = 0x0410\naddress = 0x98\n", chip::kDriver0410},
        {"[driver-chip]\nidentification = 0x0707\naddress = 0x5C\n", chip::kDriver0707},
        {"[driver-chip]\nidentification = 0x0902\naddress = 0x98\n", chip::kDriver0902},
    };
    for (const Case& c : cases) {
        path.reset();
        pc.reset();
        devices = platform::DeviceRegistry{};
        boot(chipsetWith(c.chips));
        int code = 0;
        ASSERT_TRUE(path->detect(code)) << c.chips;
        EXPECT_EQ(code, c.code) << c.chips;
    }
}

TEST_F(DriverPath, NoAnsweringChipShowsMessage4AfterTenVirtualSeconds) {
    boot(chipsetWith(""));
    int code = 0;
    const int64_t began = clock.monotonicMs();
    EXPECT_FALSE(path->detect(code));
    EXPECT_EQ(code, chip::kNone);
    EXPECT_EQ(shown, std::vector<std::string>{"message 4"});
    // Each pass costs four 2 s time-outs; the limit ends the loop after the second.
    EXPECT_GE(clock.monotonicMs() - began, 10000);
    EXPECT_LT(clock.monotonicMs() - began, 20000);
}

// The codes of these chips are not addresses: their readers talk to 0x98.
class DriverPathAt98
    : public DriverPath,
      public ::testing::WithParamInterface<std::tuple<const char*, int, uint32_t>> {};

TEST_P(DriverPathAt98, ReadsTemperaturesAndFans) {
    const auto [id, expectedCode, fan1] = GetParam();
    boot(chipsetWith(std::string("[driver-chip]\nidentification = ") + id +
                     "\naddress = 0x98\ncpu = 47\nsys = 36\n" +
                     (fan1 != 0 ? "fan1 = 2500\n" : "")));
    int code = 0;
    ASSERT_TRUE(path->detect(code));
    EXPECT_EQ(code, expectedCode);
    auto readers = path->readers();
    const auto t = readers->read(SensorGroup::Temperatures);
    EXPECT_EQ(t.cpu.value, 47u);
    EXPECT_EQ(t.sys.value, 36u);
    EXPECT_EQ(readers->read(SensorGroup::Fans).fan1.value, fan1);
}

INSTANTIATE_TEST_SUITE_P(Chips, DriverPathAt98,
                         ::testing::Values(std::make_tuple("0x0707", chip::kDriver0707, 0u),
                                           std::make_tuple("0x0902", chip::kDriver0902, 2500u)));

// On the NVIDIA host a slave that does not answer fails the request; the
// chip at 0x98 answers on the same bus, so only a pass that stops at the
// failed 0x5C request finds nothing.
TEST_F(DriverPath, FailedFirstRequestEndsDetectionWithoutTrying0x98) {
    boot(
        "[os]\nplatform = nt\nversion = 6.1\narchitecture = x64\n[chipset]\nfamily = nvidia\n"
        "[driver-chip]\nidentification = 0x0707\naddress = 0x98\n");
    int code = 0;
    path->detect(code);
    DriverChannel& channel = *path->channel();
    ASSERT_TRUE(channel.selectBus(zendrel::BUS_NVIDIA_SMBUS_1));
    ASSERT_EQ(channel.readByte(0x98, 0x5A), 0x07) << "0x98 answers on this bus";
    channel.request().Result = 0x1234;
    EXPECT_EQ(detectDriverChip(channel), chip::kNone);
    EXPECT_EQ(channel.readByte(0x5C, 0x5A), 0);  // 0 on failure, not the stale Result
}

// A temperature that has never read shows the chips' failed-read value (the
// cycle's "Err"), not 0; once read, a failed request keeps the last value.
TEST_F(DriverPath, TemperatureThatNeverReadIsTheFailedReadValue) {
    boot(chipsetWith(kChipAt5C));
    int code = 0;
    ASSERT_TRUE(path->detect(code));
    DriverChannel& channel = *path->channel();
    ASSERT_TRUE(channel.selectBus(zendrel::BUS_RESERVED_3));  // every transaction now fails
    DriverSensorReaders silent(channel, code, nullptr);
    auto t = silent.read(SensorGroup::Temperatures);
    EXPECT_EQ(t.local.value, 255u);
    EXPECT_EQ(t.cpu.value, 255u);
    EXPECT_EQ(t.sys.value, 255u);

    ASSERT_TRUE(channel.selectBus(zendrel::BUS_INTEL_SMBUS));
    EXPECT_EQ(silent.read(SensorGroup::Temperatures).cpu.value, 45u);
    ASSERT_TRUE(channel.selectBus(zendrel::BUS_RESERVED_3));
    EXPECT_EQ(silent.read(SensorGroup::Temperatures).cpu.value, 45u);
}

// The service start fails as the system's would, so the open failure and the
// fall-back to the banked-chip code are reached: with no image at all, and on
// 5.2 x64, where the service names system32 while the 32-bit copy lands in
// SysWOW64.
TEST_F(DriverPath, ServiceThatCannotFindItsImageTakesTheOpenFailurePath) {
    struct Case {
        const char* name;
        bool imageDelivered;
        int generation;
        uint8_t bitness;
    };
    const Case cases[] = {
        {"missing image", false, kOsGenerationWindows7, kOsBitness64},
        {"5.2 x64", true, kOsGeneration2000ToServer2003, kOsBitness32},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        path.reset();
        pc.reset();
        devices = platform::DeviceRegistry{};
        shown.clear();
        std::filesystem::remove_all(state.path() / "windows");
        std::filesystem::remove_all(state.path() / "services");
        boot(chipsetWith(kChipAt5C));
        DriverPathContext c;
        c.system.services = &pc->services();
        c.system.devices = &devices;
        c.system.sourceFolder = k.imageDelivered ? QMV_BIN_DIR : state.path() / "nowhere";
        c.system.systemDirectory = pc->driverKernel().systemDirectory();
        c.system.showMessage = [this](const std::string& text) { shown.push_back(text); };
        c.clock = &clock;
        c.osGeneration = [&k] { return k.generation; };
        c.osBitness = [&k] { return k.bitness; };
        DriverSensorPath broken(std::move(c));
        int code = 0;
        EXPECT_TRUE(broken.detect(code));
        EXPECT_EQ(code, chip::kBankedSmbus);
        EXPECT_EQ(shown, std::vector<std::string>{kDriverOpenFailText});
        ASSERT_TRUE(pc->services().find("Zendrel"));
        EXPECT_EQ(pc->services().find("Zendrel")->state, platform::service::Stopped);
        EXPECT_EQ(pc->services().lastError(), platform::service::ErrorFileNotFound);
    }
}

}  // namespace
}  // namespace qmv::test
