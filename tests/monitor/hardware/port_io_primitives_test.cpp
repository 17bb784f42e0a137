// SMBus byte transactions on the host model, banked access and the ISA
// monitor's index/data access: results, bounded waits and retries.
#include <gtest/gtest.h>

#include "monitor/hardware/BankedChipAccess.h"
#include "monitor/hardware/IsaMonitorAccess.h"
#include "monitor/hardware/SmbusPortHost.h"
#include "tests/monitor/hardware/HardwareRig.h"

namespace qmv::monitor {
namespace {

using test::HardwareRig;

// Tests register access from the bottom up: single bytes over the SMBus host's ports, then banked
// registers on top of those bytes, then the ISA monitor. HardwareRig supplies the modelled chips,
// a port layer that counts writes and a fake clock. That lets the tests check the number of
// attempts and the time spent besides the values.
constexpr uint16_t kControlPort = smbus::kHostBase + smbus::kControl;
constexpr uint16_t kAddressPort = smbus::kHostBase + smbus::kAddress;

TEST(SmbusPortHost, ReadAndWriteByteReachTheChip) {
    HardwareRig rig;
    rig.chip.registers[{0, 0x06}] = 0x37;
    SmbusPortHost host(rig.access, rig.clock);

    // Puts 0 into register 0x00, which selects the bank, so the read below finds the byte stored
    // under bank 0.
    EXPECT_EQ(host.writeByte(0x00, smbus::kHostBase, 0x00, 0x50), 1);
    EXPECT_EQ(rig.clock.monotonicMs(), 10) << "a completed write pauses 10 ms";
    EXPECT_EQ(host.readByte(smbus::kHostBase, 0x06, 0x50), 0x37);
    EXPECT_EQ(rig.access.writesOf(kAddressPort, 0x51), 1) << "reads address the chip + 1";
}

TEST(SmbusPortHost, FailedTransactionsEndInSentinels) {
    struct Case {
        const char* name;
        test::HostFaults faults;
        bool chipPresent;
        int expectedAttempts;
    };
    // The faults are {status stuck, echo mismatch}. A wrong echo is retried up to five attempts;
    // the other two give up after one. With a stuck status the address is still written once,
    // although no start command follows.
    const Case cases[] = {
        {"echo never matches", {false, true}, true, 5},
        {"status never clears", {true, false}, true, 1},
        {"no chip at the address", {}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HardwareRig rig(c.faults, {}, c.chipPresent);
        rig.chip.registers[{0, 0x06}] = 0x37;
        SmbusPortHost host(rig.access, rig.clock);

        EXPECT_EQ(host.readByte(smbus::kHostBase, 0x06, 0x50), smbus::kFailedRead);
        EXPECT_EQ(rig.access.writesOf(kAddressPort, 0x51), c.expectedAttempts);
        EXPECT_EQ(rig.clock.monotonicMs(), 0) << "reads never sleep";
        if (c.faults.echoMismatch) continue;  // writes do not look at the echo
        EXPECT_EQ(host.writeByte(0x01, smbus::kHostBase, 0x00, 0x50), 0);
        EXPECT_EQ(rig.clock.monotonicMs(), 0) << "a failed write does not pause";
    }
}

TEST(SmbusPortHost, StuckHostNeverStartsATransaction) {
    HardwareRig rig({true, false});
    SmbusPortHost host(rig.access, rig.clock);
    host.readByte(smbus::kHostBase, 0x06, 0x50);
    EXPECT_EQ(rig.access.writesOf(kControlPort, smbus::kStartByteData), 0)
        << "the wait for an idle host runs out before the start";
}

TEST(BankedChipAccess, WritesTheBankBeforeEachAccess) {
    HardwareRig rig;
    // Register 0x1F holds a different byte in each bank, so a read without the bank switch would
    // return the wrong one.
    rig.chip.registers[{1, 0x1F}] = 0x01;
    rig.chip.registers[{0, 0x1F}] = 0x44;
    SmbusPortHost host(rig.access, rig.clock);
    BankedChipAccess chip(host, 0x50);

    uint8_t value = 0;
    EXPECT_EQ(chip.access(1, 0x1F, value, false), 1);
    EXPECT_EQ(value, 0x01);
    EXPECT_EQ(chip.read(0, 0x1F), 0x44);

    value = 0x02;
    // Bank 0 is selected first, then the data write to register 0x00 itself moves the chip to bank
    // 2.
    chip.access(0, 0x00, value, true);
    EXPECT_EQ(rig.chip.bank, 0x02);
}

TEST(BankedChipAccess, FailedReadStoresFFAndStillReportsOne) {
    HardwareRig rig({}, {}, false);
    SmbusPortHost host(rig.access, rig.clock);
    BankedChipAccess chip(host, 0x50);
    uint8_t value = 0x12;
    // The result of 1 does not mean that the chip answered; a caller has to look for 0xFF in the
    // value.
    EXPECT_EQ(chip.access(0, 0x06, value, false), 1);
    EXPECT_EQ(value, 0xFF);
}

TEST(IsaMonitorAccess, Bank0ReadKeepsTheOtherBitsOfTheBankRegister) {
    machine::IsaMonitorInputs inputs;
    // 0xAB is 1010 1011 in binary. Clearing the low three bits gives 0xA8, and the chip stays in
    // bank 0 afterwards instead of going back to bank 3.
    inputs.bankSelect = 0xAB;  // bank 3, bits 3..7 = 0xA8
    HardwareRig rig({}, inputs);
    IsaMonitorAccess isa(rig.access);

    EXPECT_EQ(isa.readBank0(0x58), 0xC1);
    EXPECT_EQ(rig.isa.bankSelect(), 0xA8);
    // Register 0x4E is the bank register itself, read back through the chip.
    EXPECT_EQ(isa.read(0x4E), 0xA8);
}

TEST(IsaMonitorAccess, OtherBankHidesTheIdentification) {
    machine::IsaMonitorInputs inputs;
    // The low bits select bank 1, where register 0x58 is not the identification.
    inputs.bankSelect = 0x81;
    HardwareRig rig({}, inputs);
    IsaMonitorAccess isa(rig.access);
    EXPECT_NE(isa.read(0x58), 0xC1) << "plain reads do not change the bank";
    EXPECT_EQ(isa.readBank0(0x58), 0xC1);
}

}  // namespace
}  // namespace qmv::monitor
