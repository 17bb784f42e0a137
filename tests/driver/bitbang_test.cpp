// Zendrel's two-wire buses driven line by line, on the first parallel port
// (bus type 2) and on an ATI display adapter's DDC GPIO registers (bus types
// 4 to 6), each against the port model and a bit-level slave: byte reads and
// writes, what word and block operations do there, the GPIO register each
// bus type picks, and selection without the hardware.
#include <string>

#include "tests/driver/DriverFixture.h"

namespace qmv::test {
namespace {

constexpr uint32_t kWin32GenFailure = 31;
constexpr uint32_t kWin32NoSuchDevice = 433;

// The sections follow a fixed operating system header, so callers pass complete sections with
// their own headings, and pieces joined together must each end in a newline.
std::string board(const std::string& sections) {
    return "[os]\nplatform = nt\nversion = 6.1\narchitecture = x64\n" + sections;
}

// The high identification byte is read back at register 0x5A and the low one at 0x5B, so the
// default 0x0410 gives 0x04 and 0x10.
std::string chipOn(const std::string& bus, const char* id = "0x0410") {
    return "[driver-chip]\nidentification = " + std::string(id) + "\naddress = 0x5C\nbus = " + bus +
           "\n";
}

struct Wire {
    const char* name;
    std::string sections;
    uint32_t bus;
};

void PrintTo(const Wire& w, std::ostream* os) {
    *os << w.name;
}

const Wire kWires[] = {
    {"ParallelPort", "[parallel-port]\nbase = 0x378\n" + chipOn("parallel-port"),
     zd::BUS_PARALLEL_PORT},
    {"Gpio60", "[display-adapter]\n" + chipOn("gpio-60"), zd::BUS_ATI_DDC_60},
    {"Gpio64", "[display-adapter]\n" + chipOn("gpio-64"), zd::BUS_ATI_DDC_64},
    // The window BAR at 0x20 (0x14 then holds a memory BAR).
    {"Gpio68", "[display-adapter]\ndevice = 0x4150\nwindow-register = 0x20\n" + chipOn("gpio-68"),
     zd::BUS_ATI_DDC_68_6C},
    {"Gpio6C", "[display-adapter]\ndevice = 0x5159\n" + chipOn("gpio-6c"), zd::BUS_ATI_DDC_68_6C},
};

class BitBangBus : public DriverFixture, public ::testing::WithParamInterface<Wire> {
  protected:
    // Boot comes first because selection looks for the hardware the sections describe. A fatal
    // assertion here makes googletest skip the test body, so no test runs on an unselected bus.
    void SetUp() override {
        boot(board(GetParam().sections));
        ASSERT_TRUE(selectBus(GetParam().bus));
    }
    // Returns the full 16-bit result, so a stray high byte fails the comparisons too. The check is
    // EXPECT because googletest's ASSERT macros need a function returning void.
    uint16_t readByte(uint8_t reg) {
        auto r = request(zd::OP_READ_BYTE, 0x5C, reg);
        EXPECT_TRUE(transact(r));
        return r.Result;
    }
};

TEST_P(BitBangBus, ByteReadsAndWritesReachTheChip) {
    EXPECT_EQ(readByte(0x5A), 0x04);
    EXPECT_EQ(readByte(0x5B), 0x10);

    auto w = request(zd::OP_WRITE_BYTE, 0x5C, 0x40);
    // The 0x77 in DataHigh differs from the 0x00 expected at 0x41, so a second byte on the wire
    // would show there.
    w.DataLow = 0xA5;
    w.DataHigh = 0x77;
    ASSERT_TRUE(transact(w));
    EXPECT_EQ(readByte(0x40), 0xA5);
    EXPECT_EQ(readByte(0x41), 0x00) << "the write carried a second byte";
    w = request(zd::OP_WRITE_BYTE, 0x5C, 0x40);
    w.DataLow = 0x3C;
    ASSERT_TRUE(transact(w));
    EXPECT_EQ(readByte(0x40), 0x3C);
}

TEST_P(BitBangBus, WordAndBlockOperationsRunSingleByteTransactions) {
    auto r = request(zd::OP_READ_WORD, 0x5C, 0x5A);
    // The preset exposes a partial update: storing the low byte alone would leave 0xBE04 instead
    // of 0x0004. A full word read would give 0x1004.
    r.Result = 0xBEEF;
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x0004);

    // Command and Offset differ so that the result tells which one picks the register: 0x10 is the
    // byte at Command 0x5B, while 0x04 would have come from Offset 0x5A.
    r = request(zd::OP_BLOCK_READ, 0x5C, 0x5B);
    r.ReadCount = 4;
    r.Offset = 0x5A;
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x0010);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(r.Buffer[i], 0) << i;

    // The single byte comes from DataLow, so 0x50 ends as 0x66 rather than the 1 in Buffer, and
    // 0x51 stays 0x00 despite a WriteCount of 3.
    auto w = request(zd::OP_BLOCK_WRITE, 0x5C, 0x50);
    w.DataLow = 0x66;
    w.WriteCount = 3;
    w.Offset = 0x50;
    w.Buffer[0x50] = 1;
    w.Buffer[0x51] = 2;
    ASSERT_TRUE(transact(w));
    EXPECT_EQ(readByte(0x50), 0x66);
    EXPECT_EQ(readByte(0x51), 0x00);

    w = request(zd::OP_WRITE_WORD, 0x5C, 0x52);
    w.DataLow = 0x34;
    w.DataHigh = 0x12;
    ASSERT_TRUE(transact(w));
    EXPECT_EQ(readByte(0x52), 0x34);
    EXPECT_EQ(readByte(0x53), 0x00);
}

// No chip answers at 0x70, so nothing pulls the data line low and the eight sampled bits are all
// ones, 0xFF. The request still succeeds, so a caller cannot tell an absent slave from a register
// holding 0xFF.
TEST_P(BitBangBus, AbsentSlaveReadsTheIdleDataLineAndSucceeds) {
    auto r = request(zd::OP_READ_BYTE, 0x70, 0x5A);
    ASSERT_TRUE(transact(r));
    EXPECT_EQ(+r.Result, 0x00FF);
    // The bus is left usable.
    EXPECT_EQ(readByte(0x5B), 0x10);
}

INSTANTIATE_TEST_SUITE_P(Wires, BitBangBus, ::testing::ValuesIn(kWires),
                         [](const auto& info) { return std::string(info.param.name); });

// Chips with different identifications on all four GPIO buses: the high
// identification byte tells which register a bus type drove.
TEST_F(DriverFixture, EachDisplayBusTypeDrivesItsGpioRegister) {
    // All four chips share address 0x5C, so the driven register alone decides which one answers.
    // BUS_ATI_DDC_68_6C leaves that choice to the device id: 0x5E4B reads 0x03 from the gpio-68
    // chip, 0x5E4C reads 0x04 from the gpio-6c chip.
    struct Case {
        const char* device;
        uint32_t bus;
        uint16_t idHigh;
    };
    const Case cases[] = {
        {"0x5E4B", zd::BUS_ATI_DDC_60, 0x01},    {"0x5E4B", zd::BUS_ATI_DDC_64, 0x02},
        {"0x4144", zd::BUS_ATI_DDC_68_6C, 0x03}, {"0x4150", zd::BUS_ATI_DDC_68_6C, 0x03},
        {"0x4152", zd::BUS_ATI_DDC_68_6C, 0x03}, {"0x554D", zd::BUS_ATI_DDC_68_6C, 0x03},
        {"0x5E4B", zd::BUS_ATI_DDC_68_6C, 0x03}, {"0x5E4C", zd::BUS_ATI_DDC_68_6C, 0x04},
        {"0x4145", zd::BUS_ATI_DDC_68_6C, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " bus type " + std::to_string(c.bus));
        boot(board("[display-adapter]\ndevice = " + std::string(c.device) + "\n" +
                   chipOn("gpio-60", "0x0101") + chipOn("gpio-64", "0x0202") +
                   chipOn("gpio-68", "0x0303") + chipOn("gpio-6c", "0x0404")));
        ASSERT_TRUE(selectBus(c.bus));
        auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5A);
        ASSERT_TRUE(transact(r));
        EXPECT_EQ(+r.Result, c.idHigh);
        // The handle is closed before its driver is unloaded, and both happen before the next case
        // boots another machine.
        handle.reset();
        kernel().unloadDriver(driverId);
    }
}

TEST_F(DriverFixture, SelectionRecordsTheParallelPortAndTheDisplayWindow) {
    boot(board("[parallel-port]\nbase = 0x278\n[display-adapter]\nwindow = 0xC800\n"));
    uint16_t base = 0;
    uint32_t returned = 0;
    ASSERT_TRUE(selectBus(zd::BUS_PARALLEL_PORT));
    ASSERT_TRUE(control(zd::IOCTL_GET_PARPORT_BASE, nullptr, 0, &base, 2, returned));
    EXPECT_EQ(base, 0x278);
    ASSERT_TRUE(selectBus(zd::BUS_ATI_DDC_60));
    // The variable still holds 0x278 here, so the check below passes only if the display window
    // was really written over it.
    ASSERT_TRUE(control(zd::IOCTL_GET_DISPLAY_IO_BASE, nullptr, 0, &base, 2, returned));
    EXPECT_EQ(base, 0xC800);
    zd::PCI_DEVICE_RECORD record{};
    ASSERT_TRUE(control(zd::IOCTL_GET_DISPLAY_DEVICE, nullptr, 0, &record, 7, returned));
    EXPECT_EQ(+record.VendorId, 0x1002);
    EXPECT_EQ(+record.DeviceId, 0x5E4B);
}

TEST_F(DriverFixture, SelectionFailsWithoutThePortOrTheAdapter) {
    boot(board("[chipset]\nfamily = intel-ich\n"));
    uint32_t type = zd::BUS_PARALLEL_PORT;
    uint32_t returned = 0;
    EXPECT_FALSE(control(zd::IOCTL_SELECT_BUS, &type, 4, nullptr, 0, returned));
    EXPECT_EQ(handle->lastError(), kWin32GenFailure);
    for (uint32_t t : {zd::BUS_ATI_DDC_60, zd::BUS_ATI_DDC_64, zd::BUS_ATI_DDC_68_6C}) {
        EXPECT_FALSE(control(zd::IOCTL_SELECT_BUS, &t, 4, nullptr, 0, returned)) << t;
        EXPECT_EQ(handle->lastError(), kWin32NoSuchDevice) << t;
    }
}

}  // namespace
}  // namespace qmv::test
