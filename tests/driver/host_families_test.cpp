// Zendrel's byte, word and block paths on every chipset host family, each
// against its register-level model, the ICH-style host's options, and the
// family-specific cases: host
// enable values, the SCH word order, NVIDIA run-out reads, the SiS data port
// and the AMD host's one-byte reads.
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver/DriverFixture.h"

namespace qmv::test {
namespace {

constexpr uint32_t kWin32InvalidFunction = 1;
constexpr uint32_t kWin32GenFailure = 31;
constexpr uint8_t kAbsent = 0x70;

enum class Block { Offsets, FromIndexZero, Refused };

struct Family {
    const char* name;
    const char* chipset;
    uint32_t bus;
    uint32_t base;
    Block block;
    bool timedWaits;    // the Intel hosts: an absent slave costs the 2 s timer
    bool wordIsByte;    // the AMD host receives one byte per read
    bool absentFails;   // the NVIDIA host reports the missing acknowledge
    const char* chips;  // nullptr: the 0x0410 chip at 0x5C on channel 1
};

const Family kFamilies[] = {
    {"IntelIch", "family = intel-ich", zd::BUS_INTEL_SMBUS, 0x0400, Block::Offsets, true, false,
     false, nullptr},
    {"IntelSch", "family = intel-sch", zd::BUS_INTEL_SMBUS, 0x0500, Block::Offsets, true, false,
     false, nullptr},
    {"NvidiaFirst", "family = nvidia", zd::BUS_NVIDIA_SMBUS_1, 0x4C00, Block::Refused, false, false,
     true, nullptr},
    // A newer controller keeps its bases at 0x20 / 0x24; the chip sits on channel 2.
    {"NvidiaSecond", "family = nvidia\nsmbus-device = 0x0368\nsecond-channel-base = 0x4D00",
     zd::BUS_NVIDIA_SMBUS_2, 0x4D00, Block::Refused, false, false, true,
     "[driver-chip]\nidentification = 0x0410\naddress = 0x5C\nchannel = 2\n"},
    {"Via", "family = via", zd::BUS_VIA_SMBUS, 0x0E00, Block::Offsets, false, false, false,
     nullptr},
    {"Ati", "family = ati", zd::BUS_ATI_SMBUS, 0x0B00, Block::Offsets, false, false, false,
     nullptr},
    {"Sis", "family = sis", zd::BUS_SIS_SMBUS, 0x0C00, Block::Refused, false, false, false,
     nullptr},
    // Data through the one port at +0x10; its model keeps no data at +8 / +9.
    {"Sis0968", "family = sis\nisa-bridge = 0x0968", zd::BUS_SIS_SMBUS, 0x0C00, Block::Refused,
     false, false, false, nullptr},
    {"Ali", "family = ali", zd::BUS_ALI_SMBUS, 0x0D00, Block::Offsets, false, false, false,
     nullptr},
    {"Amd", "family = amd", zd::BUS_AMD_SMBUS, 0x6000, Block::FromIndexZero, false, true, false,
     nullptr},
};

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

class HostFamily : public DriverFixture, public ::testing::WithParamInterface<Family> {
  protected:
    void SetUp() override {
        const Family& f = GetParam();
        boot(machineText(f.chipset, f.chips != nullptr ? f.chips : kChip0410));
        ASSERT_TRUE(selectBus(f.bus));
    }
    // Stores bytes on the chip one write-byte request at a time.
    void store(uint8_t reg, uint8_t value) {
        auto w = request(zd::OP_WRITE_BYTE, 0x5C, reg);
        w.DataLow = value;
        ASSERT_TRUE(transact(w));
        ASSERT_EQ(+w.Result, value) << "register " << int(reg);
    }
    uint16_t readByte(uint8_t reg) {
        auto r = request(zd::OP_READ_BYTE, 0x5C, reg);
        EXPECT_TRUE(transact(r));
        return r.Result;
    }
};

TEST_P(HostFamily, SelectionRecordsTheHostBase) {
    uint32_t base = 0;
    uint32_t returned = 0;
    ASSERT_TRUE(control(zd::IOCTL_GET_SMBUS_BASE, nullptr, 0, &base, 4, returned));
    EXPECT_EQ(base, GetParam().base);
}

TEST_P(HostFamily, ByteAndWordReadsAndWritesReachTheChip) {
    const Family& f = GetParam();
    auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5A);
    r.Result = 0xBEEF;
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x0004);
    EXPECT_EQ(+r.Command, 0x5A);
    EXPECT_EQ(+r.Address, 0x5C);

    r = request(zd::OP_READ_WORD, 0x5C, 0x5A);
    ASSERT_TRUE(transact(r));
    // First byte low, second high; the AMD host delivers the first only.
    EXPECT_EQ(+r.Result, f.wordIsByte ? 0x0004 : 0x1004);

    r = request(zd::OP_WRITE_BYTE, 0x5C, 0x40);
    r.DataLow = 0xA5;
    r.DataHigh = 0x77;
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Operation, zd::OP_READ_BYTE);
    EXPECT_EQ(+r.Result, 0x00A5);
    EXPECT_EQ(readByte(0x41), 0) << "a byte write touched the next register";

    r = request(zd::OP_WRITE_WORD, 0x5C, 0x42);
    r.DataLow = 0x34;
    r.DataHigh = 0x12;
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Operation, zd::OP_READ_WORD);
    EXPECT_EQ(+r.Result, f.wordIsByte ? 0x0034 : 0x1234);
    EXPECT_EQ(readByte(0x43), f.wordIsByte ? 0x00 : 0x12);
}

TEST_P(HostFamily, BlockPathsFollowTheHostsGeometry) {
    const Family& f = GetParam();
    if (f.block == Block::Refused) {
        // Read-all-blocks reports its failed step as a plain failure.
        const std::pair<uint8_t, uint32_t> cases[] = {
            {zd::OP_BLOCK_READ, kWin32InvalidFunction},
            {zd::OP_BLOCK_WRITE, kWin32InvalidFunction},
            {zd::OP_READ_ALL_BLOCKS, kWin32GenFailure},
        };
        for (auto [op, error] : cases) {
            auto r = request(op, 0x5C, 0);
            r.ReadCount = 4;
            r.WriteCount = 3;
            EXPECT_FALSE(transact(r)) << int(op);
            EXPECT_EQ(handle->lastError(), error) << int(op);
        }
        return;
    }
    for (int i = 242; i < 256; ++i) store(static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x3C));

    auto r = request(zd::OP_BLOCK_READ, 0x5C, 0);
    r.Offset = 250;
    r.ReadCount = 15;
    if (f.block == Block::FromIndexZero) {
        // The command register picks the start; Buffer fills from index 0.
        r.Command = 242;
        ASSERT_TRUE(transact(r));
        for (int i = 0; i < 14; ++i) EXPECT_EQ(r.Buffer[i], (242 + i) ^ 0x3C) << i;
        EXPECT_EQ(r.Buffer[14], 0);
        EXPECT_EQ(r.Buffer[242], 0);
    } else {
        // Offsets above 241 go out as 242 and land from Buffer[242].
        ASSERT_TRUE(transact(r));
        for (int i = 242; i < 256; ++i) EXPECT_EQ(r.Buffer[i], i ^ 0x3C) << i;
        EXPECT_EQ(r.Buffer[241], 0);
        for (int i = 250; i < 256; ++i) EXPECT_EQ(r.Image[i], r.Buffer[i]) << i;
    }

    auto w = request(zd::OP_BLOCK_WRITE, 0x5C, 0x80);
    w.Offset = 0x80;
    w.WriteCount = 3;
    w.ReadCount = 4;  // the AMD host's count
    const uint8_t bytes[] = {1, 2, 3};
    std::memcpy(&w.Buffer[f.block == Block::FromIndexZero ? 0 : 0x80], bytes, 3);
    ASSERT_TRUE(transact(w));
    EXPECT_EQ(readByte(0x80), 1);
    EXPECT_EQ(readByte(0x81), 2);
    EXPECT_EQ(readByte(0x82), 3);
    EXPECT_EQ(readByte(0x83), 0) << "the block write ran past its count";
}

TEST_P(HostFamily, AbsentSlaveLeavesResultAndTheHostUsable) {
    const Family& f = GetParam();
    auto r = request(zd::OP_READ_BYTE, kAbsent, 0x5A);
    r.Result = 0x1234;
    const int64_t before = clock.monotonicMs();
    if (f.absentFails) {
        EXPECT_FALSE(transact(r));
        EXPECT_EQ(handle->lastError(), kWin32GenFailure);
    } else {
        // STATUS_TIMEOUT is a success status: the block comes back unchanged.
        ASSERT_TRUE(transact(r));
        EXPECT_EQ(+r.Result, 0x1234);
    }
    const int64_t took = clock.monotonicMs() - before;
    if (f.timedWaits) {
        EXPECT_GE(took, 2000);
        EXPECT_LT(took, 2100);
    } else {
        EXPECT_LT(took, 2000);
    }
    EXPECT_EQ(readByte(0x5B), 0x10);
}

INSTANTIATE_TEST_SUITE_P(Families, HostFamily, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- host enable and restore, per family and ISA bridge ---------------------

struct Enable {
    const char* chipset;
    uint32_t bus;
    uint8_t reg;
    uint32_t before;  // preset, or the board's own value when keep is set
    bool keep;
    uint32_t enabled;
    uint32_t restored;  // after IOCTL_RESTORE_BRIDGE
};

class HostEnable : public DriverFixture {
  protected:
    void put32(uint8_t reg, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            machine->board().pci().write8({0, 0x1F, 0}, static_cast<uint8_t>(reg + i),
                                          static_cast<uint8_t>(value >> (8 * i)));
        }
    }
};

TEST_F(HostEnable, ChangesTheIsaBridgeRegisterByDeviceIdAndRestoresIntelAndNvidiaOnly) {
    const Enable cases[] = {
        {"family = intel-ich\nisa-bridge = 0x24C0", 1, 0xF0, 0xFFFFFFFF, false, 0x00F70000,
         0xFFFFFFFF},
        {"family = intel-sch", 1, 0x40, 0x00000500, true, 0x80000500, 0x00000500},
        {"family = nvidia", 7, 0x8C, 0x00030001, false, 0x00020001, 0x00030001},
        {"family = via", 9, 0xD0, 0x00000E01, true, 0x00010E01, 0x00010E01},
        {"family = sis", 13, 0x74, 0xFFFFFFFF, false, 0xEFFFFFFF, 0xEFFFFFFF},
        {"family = sis\nisa-bridge = 0x0968", 13, 0x9A, 0x00000C00, true, 0x00000C03, 0x00000C03},
        {"family = ali\nisa-bridge = 0x1563", 15, 0x80, 0x00000010, false, 0x00000013, 0x00000013},
        {"family = ali", 15, 0x80, 0x00000010, false, 0x00000010, 0x00000010},
        {"family = amd", 16, 0x40, 0x12345678, false, 0x12345678, 0x12345678},
        {"family = ati", 11, 0x40, 0x12345678, false, 0x12345678, 0x12345678},
    };
    for (const Enable& c : cases) {
        SCOPED_TRACE(c.chipset);
        boot(machineText(c.chipset, kChip0410));
        if (!c.keep) put32(c.reg, c.before);
        ASSERT_EQ(pciRead(0, 0x1F, 0, c.reg), c.before);
        ASSERT_TRUE(selectBus(c.bus));
        EXPECT_EQ(pciRead(0, 0x1F, 0, c.reg), c.enabled);
        uint32_t returned = 0;
        ASSERT_TRUE(control(zd::IOCTL_RESTORE_BRIDGE, nullptr, 0, nullptr, 0, returned));
        EXPECT_EQ(pciRead(0, 0x1F, 0, c.reg), c.restored);
        // The enabled host still answers.
        auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5B);
        ASSERT_TRUE(selectBus(c.bus));
        ASSERT_TRUE(transact(r));
        EXPECT_EQ(+r.Result, 0x10);
        handle.reset();
        kernel().unloadDriver(driverId);
    }
}

// ---- the ICH-style host's busy phase, kill bit and faults on the driver path ----

class IchHostOptions : public DriverFixture {
  protected:
    static constexpr uint16_t kBase = 0x0400;
    void bootIch(const std::string& options) {
        handle.reset();  // a second boot replaces the machine under the handle
        machine.reset();
        boot(machineText("family = intel-ich\n" + options, kChip0410));
        ASSERT_TRUE(selectBus(zd::BUS_INTEL_SMBUS));
    }
    // Reads register 0x5B (0x10) through the driver; returns the port
    // accesses it took, or -1 when the read did not complete.
    int64_t portAccessesOfRead() {
        auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5B);
        r.Result = 0x1234;
        const uint64_t before = kernel().portAccesses();
        if (!transact(r) || r.Result != 0x10) return -1;
        return static_cast<int64_t>(kernel().portAccesses() - before);
    }
};

TEST_F(IchHostOptions, BusyPhaseIsWaitedOutByTheDriver) {
    bootIch("");
    const int64_t plain = portAccessesOfRead();
    ASSERT_GT(plain, 0);
    bootIch("busy-polls = 20");
    const int64_t before = clock.monotonicMs();
    const int64_t busy = portAccessesOfRead();
    EXPECT_GE(busy, plain + 19) << "each status read of the busy phase is a poll";
    EXPECT_LT(clock.monotonicMs() - before, 2000) << "the read did not wait for its timer";
}

TEST_F(IchHostOptions, FaultsReachTheDriver) {
    // A host stuck busy never takes the start: the timed wait runs out and
    // the request comes back unchanged.
    bootIch("stuck-busy = yes");
    const int64_t before = clock.monotonicMs();
    EXPECT_EQ(portAccessesOfRead(), -1);
    EXPECT_GE(clock.monotonicMs() - before, 2000);

    // A host whose command register echoes wrongly still moves the data.
    bootIch("echo-mismatch = yes");
    EXPECT_GT(portAccessesOfRead(), 0);
    EXPECT_EQ(kernel().in8(kBase + 3), static_cast<uint8_t>(~0x5B));
}

TEST_F(IchHostOptions, KillEndsARunningTransactionAsFailed) {
    bootIch("busy-polls = 50");
    kernel().out8(kBase + 4, 0x5D);  // read from the chip at 0x5C
    kernel().out8(kBase + 3, 0x5B);
    kernel().out8(kBase + 2, 0x48);  // start a byte-data transaction
    EXPECT_EQ(kernel().in8(kBase) & 0x01, 0x01) << "busy";
    kernel().out8(kBase + 2, 0x02);  // kill
    EXPECT_EQ(kernel().in8(kBase), 0x10) << "failed, no longer busy";
    kernel().out8(kBase, 0xFF);
    // The host takes the next transaction and the driver reads through it.
    EXPECT_GT(portAccessesOfRead(), 0);
}

// ---- family-specific cases ----------------------------------------------------

TEST_F(DriverFixture, SchWordReadPutsDataZeroLowAndDataOneHigh) {
    boot(machineText("family = intel-sch", kChip0410));
    ASSERT_TRUE(selectBus(zd::BUS_INTEL_SMBUS));
    // Registers 0x5A / 0x5B hold 0x04 / 0x10: a swapped word reads 0x0410.
    auto r = request(zd::OP_READ_WORD, 0x5C, 0x5A);
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x1004);
}

// Counts accesses to the ports right after the SCH host's window.
struct PortSpy final : machine::PortDevice {
    int accesses = 0;
    uint8_t readPort(uint16_t) override {
        ++accesses;
        return 0xFF;
    }
    void writePort(uint16_t, uint8_t) override { ++accesses; }
    void reset() override {}
};

TEST_F(DriverFixture, SchBlocksStayInsideTheThirtyTwoByteBuffer) {
    boot(machineText("family = intel-sch", kChip0410));
    ASSERT_TRUE(selectBus(zd::BUS_INTEL_SMBUS));
    PortSpy neighbour;
    ASSERT_TRUE(machine->board().ports().attach(0x0540, 0x40, neighbour));

    auto w = request(zd::OP_BLOCK_WRITE, 0x5C, 0x80);
    w.Offset = 0x80;
    w.WriteCount = 40;
    for (int i = 0; i < 40; ++i) w.Buffer[0x80 + i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(transact(w));
    auto r = request(zd::OP_BLOCK_READ, 0x5C, 0);
    r.Offset = 0x80;
    r.ReadCount = 41;
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(neighbour.accesses, 0) << "a block reached the ports after the buffer";

    for (int i = 0; i < 32; ++i) EXPECT_EQ(r.Buffer[0x80 + i], i + 1) << i;
    EXPECT_EQ(r.Buffer[0x80 + 32], 0);
    auto b = request(zd::OP_READ_BYTE, 0x5C, 0x80 + 32);
    ASSERT_TRUE(transact(b));
    EXPECT_EQ(+b.Result, 0) << "the write went on past the buffer";
}

TEST_F(DriverFixture, NvidiaReadWhoseCompletionRunsOutReturnsTheDataRegisters) {
    boot(machineText("family = nvidia\nhost-hangs = yes", kChip0410));
    ASSERT_TRUE(selectBus(zd::BUS_NVIDIA_SMBUS_1));
    zd::RAW_REQUEST raw{};
    uint32_t returned = 0;
    for (auto [port, value] : {std::pair{0x4C04u, 0x77u}, std::pair{0x4C05u, 0x66u}}) {
        raw.Address = port;
        raw.WriteValue = value;
        ASSERT_TRUE(control(zd::IOCTL_PORT_WRITE_BYTE, &raw, 19, &raw, 19, returned));
    }
    auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5A);
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x77);
    r = request(zd::OP_READ_WORD, 0x5C, 0x5A);
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x6677);
    // A write that runs out is still answered as done.
    r = request(zd::OP_WRITE_BYTE, 0x5C, 0x40);
    r.DataLow = 0x11;
    ASSERT_TRUE(transact(r));
}

TEST_F(DriverFixture, NvidiaChannelsReachOnlyTheirOwnBus) {
    boot(machineText("family = nvidia",
                     "[driver-chip]\nidentification = 0x0410\naddress = 0x5C\nchannel = 2\n"));
    auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5B);
    ASSERT_TRUE(selectBus(zd::BUS_NVIDIA_SMBUS_1));
    EXPECT_FALSE(transact(r));
    ASSERT_TRUE(selectBus(zd::BUS_NVIDIA_SMBUS_2));
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x10);
}

TEST_F(DriverFixture, ReadAllOnACountedHostFillsTheImage) {
    boot(machineText("family = via", kChip0410));
    ASSERT_TRUE(selectBus(zd::BUS_VIA_SMBUS));
    auto r = request(zd::OP_READ_ALL, 0x5C, 0);
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Operation, zd::OP_READ_BYTE);
    EXPECT_EQ(+r.Command, 255);
    EXPECT_EQ(r.Image[0x5A], 0x04);
    EXPECT_EQ(r.Image[0x5B], 0x10);
}

TEST_F(DriverFixture, BaseDiscoveryFailsWithoutTheSmbusFunction) {
    // smbus-device = 0 leaves the ATI board without its SMBus function.
    boot(machineText("family = ati\nsmbus-device = 0", kChip0410));
    uint32_t type = zd::BUS_ATI_SMBUS;
    uint32_t returned = 0;
    EXPECT_FALSE(control(zd::IOCTL_SELECT_BUS, &type, 4, nullptr, 0, returned));
    EXPECT_EQ(handle->lastError(), kWin32GenFailure);
    auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5B);
    EXPECT_FALSE(transact(r));
}

// The shipped machines of the other host families: every chip answers its
// identification through the driver on the bus it sits on.
TEST_F(DriverFixture, ShippedFamilyMachinesAnswerThroughTheDriver) {
    struct Case {
        const char* folder;
        uint32_t bus;
        uint8_t idHigh;
    };
    const Case cases[] = {
        {"driver-nvidia", zd::BUS_NVIDIA_SMBUS_2, 0x04},
        {"driver-via", zd::BUS_VIA_SMBUS, 0x04},
        {"driver-ati", zd::BUS_ATI_SMBUS, 0x04},
        {"driver-ati", zd::BUS_ATI_DDC_60, 0x07},
        {"driver-sis", zd::BUS_SIS_SMBUS, 0x04},
        {"driver-ali", zd::BUS_ALI_SMBUS, 0x04},
        {"driver-amd", zd::BUS_AMD_SMBUS, 0x04},
        {"driver-amd", zd::BUS_PARALLEL_PORT, 0x09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " bus type " + std::to_string(c.bus));
        std::ifstream file(std::string(QMV_SOURCE_DIR) + "/machines/" + c.folder + "/machine.conf");
        ASSERT_TRUE(file.good());
        std::stringstream text;
        text << file.rdbuf();
        boot(text.str());
        ASSERT_TRUE(selectBus(c.bus));
        auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5A);
        ASSERT_TRUE(transact(r));
        EXPECT_EQ(+r.Result, c.idHigh);
        handle.reset();
        kernel().unloadDriver(driverId);
    }
}

}  // namespace
}  // namespace qmv::test
