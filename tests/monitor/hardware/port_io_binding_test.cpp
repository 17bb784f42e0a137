// Start-up steps 6 and 7 on the port-I/O path: the library's service, the
// library beside the program and its entry points, and the chip probes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "machine/Machine.h"
#include "monitor/hardware/ChipCodes.h"
#include "monitor/hardware/PortIoBinding.h"
#include "monitor/hardware/SensorPathChoice.h"
#include "platform/SystemServices.h"
#include "platform/debug/DebugOutput.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPlatform.h"

namespace qmv::monitor {
namespace {

// Exercises binding of the port-I/O library and, on top of it, the choice of a sensor path by
// probing. The fixture copies the built library into a temporary program folder and loads a
// machine whose board answers the ports; useMachine swaps that board for another. Missing entries
// come from a loader wrapped around the real one, so binding runs unchanged up to the lookup that
// fails. Bus and debug sink are set through global calls, so tests put them back, and the fake
// clock shows how long binding waited.
const std::filesystem::path kBuiltLibrary = std::filesystem::path(QMV_BIN_DIR) / "inpout32.dll";

// A library whose named exports are missing.
class PartialModule final : public platform::Module {
  public:
    // Takes over the real module, which therefore stays loaded as long as this wrapper lives.
    PartialModule(std::unique_ptr<platform::Module> real, std::set<std::string> missing)
        : real_(std::move(real)), missing_(std::move(missing)) {}
    // With {"Inp32"} missing, a lookup of Inp32 gives null while Out32 still comes from the real
    // library.
    void* symbol(const std::string& name) override {
        return missing_.count(name) != 0 ? nullptr : real_->symbol(name);
    }

  private:
    std::unique_ptr<platform::Module> real_;
    std::set<std::string> missing_;
};

class PartialLoader final : public platform::ModuleLoader {
  public:
    PartialLoader(platform::ModuleLoader& real, std::set<std::string> missing)
        : real_(real), missing_(std::move(missing)) {}
    std::unique_ptr<platform::Module> load(const std::string& path) override {
        auto module = real_.load(path);
        // A failed load stays null instead of becoming a wrapper around nothing, so binding can
        // tell a missing file from a missing entry.
        return module ? std::make_unique<PartialModule>(std::move(module), missing_) : nullptr;
    }

  private:
    // Not owned: the real loader has to outlive this one.
    platform::ModuleLoader& real_;
    std::set<std::string> missing_;
};

class PortIoStartup : public ::testing::Test {
  protected:
    PortIoStartup() {
        // Each message gets its own text, so a box shows which number was looked up. These three
        // are the ones the failure cases expect.
        for (int n : {5, 6, 7}) tables.MessageTable[n].text = "message " + std::to_string(n);
        tables.TitleTable[1] = "title 1";
        std::filesystem::copy_file(kBuiltLibrary, programFolder() / "inpout32.dll");
        useMachine(std::string(QMV_SOURCE_DIR) + "/machines/default");
    }
    // Runs before the members are destroyed, so the bus is unset while pc still exists.
    ~PortIoStartup() override { platform::setPortIoBus(nullptr); }

    std::filesystem::path programFolder() const { return host.program.parent_path(); }

    void useMachine(const std::string& path) {
        // The assignment destroys the previous machine, so the bus and the services pointer taken
        // from it have to be set anew below. A path bound to the old board is to be released
        // before this call.
        pc = machine::Machine::load(path);
        pc->setStateFolder(folder / "state");
        pc->attachClock(p.clock);
        platform::setPortIoBus(pc->board().portIoDriver().bus());
        system.services = &pc->services();
    }

    test::TempFolder folder;
    test::TestPlatform p;
    test::FakeHost host{folder};
    test::FakeOs os;
    std::unique_ptr<machine::Machine> pc;
    platform::DlModuleLoader modules{host.program.parent_path()};
    // The services pointer starts as null; useMachine fills it in from the constructor.
    platform::SystemServices system{nullptr, &modules};
    StartupServices services{host, os, p.app, &system};
    ProcessState state;
    LanguageTables tables;
    PortIoLibrary library;
};

TEST_F(PortIoStartup, CreatesStartsAndLoadsThenTheLibraryReachesTheMachine) {
    struct Case {
        uint8_t bitness;
        const char* service;
    };
    // The bitness chooses the service name, and that name appears again in the driver's path: 64
    // bits give inpoutx64 and System32\Drivers\inpoutx64.sys.
    for (const Case c : {Case{kOsBitness64, "inpoutx64"}, Case{kOsBitness32, "inpout32"}}) {
        SCOPED_TRACE(c.service);
        state.OsBitness = c.bitness;
        ASSERT_TRUE(bindPortIo(services, state, tables, library));
        EXPECT_TRUE(p.ui.boxes.empty());
        const auto record = pc->services().find(c.service);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->state, platform::service::Running);
        EXPECT_EQ(record->config.binaryPath,
                  std::string("System32\\Drivers\\") + c.service + ".sys");
        EXPECT_EQ(record->config.startType, platform::service::SystemStart);
        // Through the library to the ISA port space of the default board: nothing there.
        EXPECT_EQ(library.in(0x296), 0xFF);
        EXPECT_EQ(library.in(0xF040), 0x00) << "the SMBus host is idle";
        uint32_t word = 0;
        // The ISA monitor's CPU temperature is read from this same physical address.
        EXPECT_TRUE(library.physLong(0x4F0, word));
        // Released so that the second bitness binds from the start.
        library.release();
    }
    // Covers both passes: a single failed lookup would already add 10 s.
    EXPECT_LT(p.clock.monotonicMs(), 1000) << "no pause after successful attempts";
}

TEST_F(PortIoStartup, ExistingServiceIsOpenedAndStarted) {
    state.OsBitness = kOsBitness64;
    platform::ServiceConfig config{"inpoutx64", "inpoutx64", "System32\\Drivers\\inpoutx64.sys"};
    // Creating the service does not start it, so the driver is not loaded yet; bindPortIo has to
    // open the existing record and start it.
    ASSERT_TRUE(pc->services().openManager()->create(config));
    EXPECT_FALSE(pc->board().portIoDriver().loaded());

    ASSERT_TRUE(bindPortIo(services, state, tables, library));
    EXPECT_EQ(pc->services().find("inpoutx64")->state, platform::service::Running);
    EXPECT_TRUE(pc->board().portIoDriver().loaded());
}

TEST_F(PortIoStartup, MissingLibraryOrEntryEndsWithItsMessage) {
    struct Case {
        const char* name;
        std::set<std::string> missingExports;
        bool removeFile;
        int message;
    };
    // Out32 and GetPhysLong share message 7, while Inp32 has its own. For "no Out32" the file
    // loads and Inp32 is found, then the lookup of Out32 is retried until it gives up with message
    // 7.
    const Case cases[] = {
        {"no file", {}, true, 5},
        {"no Inp32", {"Inp32"}, false, 6},
        {"no Out32", {"Out32"}, false, 7},
        {"no GetPhysLong", {"GetPhysLong"}, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moved away instead of deleted, so the same file can be put back for the next case.
        if (c.removeFile)
            std::filesystem::rename(programFolder() / "inpout32.dll", folder / "away");
        PartialLoader loader(modules, c.missingExports);
        // The loader lives for one pass of the loop, so the pointer is set back to the real one at
        // the end of the pass.
        system.modules = &loader;
        // Cleared so that the count of one box below holds for this case alone.
        p.ui.boxes.clear();
        const int64_t before = p.clock.monotonicMs();

        EXPECT_FALSE(bindPortIo(services, state, tables, library));
        ASSERT_EQ(p.ui.boxes.size(), 1u);
        EXPECT_EQ(p.ui.boxes[0].text, "message " + std::to_string(c.message));
        EXPECT_EQ(p.ui.boxes[0].caption, "title 1");
        EXPECT_FALSE(library.module) << "the library is freed";
        EXPECT_FALSE(library.bound());
        const int64_t waited = p.clock.monotonicMs() - before;
        EXPECT_GE(waited, 10000) << "each lookup is retried for 10 s";
        // Room for one wait of 10 s but not for two: binding ends at the first lookup that fails
        // and does not go on to the next entry.
        EXPECT_LE(waited, 12000);
        if (c.removeFile)
            std::filesystem::rename(folder / "away", programFolder() / "inpout32.dll");
        system.modules = &modules;
    }
}

TEST_F(PortIoStartup, UnreachableServiceManagerIsReportedAndTheLibraryDecides) {
    // A plain file takes the place of the state folder, so the machine has no folder there to keep
    // its services in.
    folder.write("not-a-folder", "");
    pc = machine::Machine::loadDefault();
    pc->setStateFolder(folder / "not-a-folder");
    pc->attachClock(p.clock);
    platform::setPortIoBus(pc->board().portIoDriver().bus());
    system.services = &pc->services();
    std::string debug;
    // The sink writes to a local string, so the previous one is restored before the test ends.
    auto previous = platform::setDebugSink([&](std::string_view t) { debug += t; });
    // Binding succeeds although the service could not be handled: the library loads and its
    // entries are found. Only the port value shows the difference, 0xFF here against 0x00 from the
    // idle SMBus host when the driver runs.
    EXPECT_TRUE(bindPortIo(services, state, tables, library));
    platform::setDebugSink(previous);
    EXPECT_EQ(debug, "QueryServiceStatusEx failed (5)\n");
    EXPECT_EQ(library.in(0xF040), 0xFF) << "the driver never ran: the bus floats";
}

TEST_F(PortIoStartup, ProbesPickTheChipThatAnswers) {
    struct Case {
        const char* machine;
        int chipCode;
        bool driverOpenFailed;
    };
    // The last two machines end on the driver path, whose failed opening leaves a debug line.
    // detect still returns true there and the code is kBankedSmbus, so the code alone cannot tell
    // them from the first row.
    const Case cases[] = {
        {"default", chip::kBankedSmbus, false},
        {"isa-board", chip::kIsaMonitor, false},
        {"no-sensor-chip", chip::kBankedSmbus, true},
        {"broken-echo", chip::kBankedSmbus, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        useMachine(std::string(QMV_SOURCE_DIR) + "/machines/" + c.machine);
        SensorPathChoice path(tables);
        std::string debug;
        auto previous = platform::setDebugSink([&](std::string_view t) { debug += t; });
        ASSERT_TRUE(path.bind(services, state));
        EXPECT_TRUE(path.detect(services, state));
        platform::setDebugSink(previous);
        EXPECT_EQ(state.ChipCode, c.chipCode);
        // Compared in both directions: the line has to be absent in the first two rows as well as
        // present in the last two.
        EXPECT_EQ(debug.find("GQMV: Load Drel library fail!!") != std::string::npos,
                  c.driverOpenFailed);
        // Let go before the next pass replaces the machine under it.
        path.release();
    }
}

TEST_F(PortIoStartup, SensorPathReadsTheBoardsTimelines) {
    useMachine(std::string(QMV_SOURCE_DIR) + "/machines/isa-board");
    SensorPathChoice path(tables);
    ASSERT_TRUE(path.bind(services, state));
    ASSERT_TRUE(path.detect(services, state));
    ASSERT_EQ(state.ChipCode, chip::kIsaMonitor);
    const auto t = path.read(SensorGroup::Temperatures);
    // The board's inputs follow timelines, so the checks allow a band around each value instead of
    // one exact number.
    EXPECT_NEAR(t.cpu.value, 44, 6);
    EXPECT_NEAR(t.sys.value, 34, 3);
    const auto v = path.read(SensorGroup::Voltages);
    EXPECT_NEAR(v.v5.value, 5.02, 0.1);
    EXPECT_NEAR(v.v12.value, 12.1, 0.2);
    path.release();
    // After release a read reports no source; it does not repeat the last temperature.
    EXPECT_EQ(path.read(SensorGroup::Temperatures).cpu.status, ReadStatus::NoSource);
}

TEST_F(PortIoStartup, DriverPathSeamDecidesWhenNeitherProbeAnswers) {
    useMachine(std::string(QMV_SOURCE_DIR) + "/machines/no-sensor-chip");
    SensorPathChoice path(tables);
    // Replaces the detection that runs once both probes have failed, so the test needs no driver.
    path.setDriverDetection([](int& code) {
        // A code is filled in together with a false result, to show that the result decides:
        // detect fails despite the code.
        code = chip::kDriver0410;
        return false;  // as when no driver chip answers in time
    });
    ASSERT_TRUE(path.bind(services, state));
    EXPECT_FALSE(path.detect(services, state));
    EXPECT_FALSE(path.library().bound()) << "the library is freed before the program ends";
}

}  // namespace
}  // namespace qmv::monitor
