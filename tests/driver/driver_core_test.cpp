// The device control path of Zendrel on an Intel ICH-style board: buffer
// lengths, information codes, host enable, read-all, block geometry, bus
// selection and unload. The byte and word fields and the time-out of an
// absent device are the IntelIch row of the family table
// (host_families_test.cpp).
#include "tests/driver/DriverFixture.h"

namespace qmv::test {
namespace {

class IchDriver : public DriverFixture {
  protected:
    // Selection is part of the setup because it records the host base and bridge data and changes
    // the bridge register, which the tests below read back or undo.
    void SetUp() override {
        boot(machineText("family = intel-ich\nsmbus-base = 0x0400", kChip0410));
        ASSERT_TRUE(selectBus(zd::BUS_INTEL_SMBUS));
    }
};

TEST_F(IchDriver, RefusesRequestsWhoseBufferLengthsAreNotTheContracts) {
    struct Case {
        uint32_t code;
        uint32_t in;
        uint32_t out;
    };
    // Lengths sit just beside the accepted ones: a transaction takes 536 bytes each way, so 535
    // and 537 are tried on one side while the other stays right. That way each length is shown to
    // be checked by itself.
    const Case cases[] = {
        {zd::IOCTL_SMBUS_TRANSACT, 535, 536}, {zd::IOCTL_SMBUS_TRANSACT, 537, 536},
        {zd::IOCTL_SMBUS_TRANSACT, 536, 535}, {zd::IOCTL_SMBUS_TRANSACT, 536, 537},
        {zd::IOCTL_SELECT_BUS, 2, 0},         {zd::IOCTL_SELECT_BUS, 8, 0},
        {zd::IOCTL_GET_CHIPSET_DEVICE, 0, 8}, {zd::IOCTL_GET_SMBUS_DEVICE, 0, 6},
        {zd::IOCTL_GET_SMBUS_BASE, 0, 3},     {zd::IOCTL_PORT_READ_BYTE, 19, 18},
        {zd::IOCTL_PCI_WRITE_DWORD, 18, 19},
    };
    for (const Case& c : cases) {
        // The fill values make side effects visible: a refused request must set returned from 99
        // to 0 and leave each 0xEE output byte alone.
        std::vector<uint8_t> in(c.in, 0x5A), out(c.out, 0xEE);
        uint32_t returned = 99;
        EXPECT_FALSE(control(c.code, in.data(), c.in, out.data(), c.out, returned))
            << std::hex << c.code << " " << c.in << "/" << c.out;
        // Win32 error 87 is ERROR_INVALID_PARAMETER.
        EXPECT_EQ(handle->lastError(), 87u);
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(out, std::vector<uint8_t>(c.out, 0xEE));
    }
}

TEST_F(IchDriver, InformationCodesReturnWhatSelectionRecorded) {
    zd::PCI_DEVICE_RECORD record{};
    uint32_t returned = 0;
    ASSERT_TRUE(control(zd::IOCTL_GET_SMBUS_DEVICE, nullptr, 0, &record, 7, returned));
    EXPECT_EQ(returned, 7u);
    EXPECT_EQ(+record.VendorId, 0x8086);
    EXPECT_EQ(+record.DeviceId, 0x2443);
    EXPECT_EQ(+record.Device, 0x1F);
    EXPECT_EQ(+record.Function, 3);
    // The buffer is larger than the answer. Eight bytes are accepted and four returned, so for
    // this code 4 is a minimum length, and the second element must keep its 0xFFFFFFFF.
    uint32_t base[2] = {0, 0xFFFFFFFF};
    ASSERT_TRUE(control(zd::IOCTL_GET_SMBUS_BASE, nullptr, 0, base, 8, returned));
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(base[0], 0x0400u);  // bit 0 of the BAR cleared
    EXPECT_EQ(base[1], 0xFFFFFFFFu);
    // No NVIDIA window here: answered with nothing.
    zd::RAW_REQUEST raw{};
    EXPECT_TRUE(control(zd::IOCTL_AUX_READ_DWORD, &raw, 19, &raw, 19, returned));
    EXPECT_EQ(returned, 0u);
}

TEST_F(IchDriver, HostEnableOnIsaBridge2440SetsBit24AndClearsBit19UntilRestored) {
    // The board's register starts with bit 19 set.
    machine->board().pci().write8({0, 0x1F, 0}, 0xF2, 0x08);
    machine->board().pci().write8({0, 0x1F, 0}, 0xF3, 0x00);
    ASSERT_TRUE(selectBus(zd::BUS_INTEL_SMBUS));
    EXPECT_EQ(pciRead(0, 0x1F, 0, 0xF0), 0x01000000u);
    uint32_t returned = 0;
    ASSERT_TRUE(control(zd::IOCTL_RESTORE_BRIDGE, nullptr, 0, nullptr, 0, returned));
    EXPECT_EQ(pciRead(0, 0x1F, 0, 0xF0), 0x00080000u);
    // Unloading after an enable leaves the register as the enable set it.
    ASSERT_TRUE(selectBus(zd::BUS_INTEL_SMBUS));
    handle.reset();
    kernel().unloadDriver(driverId);
    // The driver is gone, so the byte is read from the board model. Offset 0xF3 holds bits 24 to
    // 31, and 0x01 there is bit 24, still set.
    EXPECT_EQ(machine->board().pci().read8({0, 0x1F, 0}, 0xF3), 0x01);
}

TEST_F(IchDriver, ReadAllAndReadAllBlocksFillTheImage) {
    auto r = request(zd::OP_READ_ALL, 0x5C, 0);
    ASSERT_TRUE(transact(r));
    // The request comes back as its last step left it: a byte read of register 255, not the
    // read-all operation that was sent.
    EXPECT_EQ(+r.Operation, zd::OP_READ_BYTE);
    EXPECT_EQ(+r.Command, 255);
    EXPECT_EQ(+r.Reserved0, 0);
    EXPECT_EQ(r.Image[0x5A], 0x04);
    EXPECT_EQ(r.Image[0x5B], 0x10);
    EXPECT_EQ(r.Image[0x14], 47);

    auto b = request(zd::OP_READ_ALL_BLOCKS, 0x5C, 0);
    ASSERT_TRUE(transact(b));
    EXPECT_EQ(+b.Operation, zd::OP_BLOCK_READ);
    EXPECT_EQ(+b.ReadCount, 15u);
    EXPECT_EQ(+b.Offset, 252u);
    EXPECT_EQ(0, std::memcmp(b.Image, b.Buffer, 256));
    // The byte-by-byte image serves as the reference. The last block is asked for at 252, above
    // the offset limit, so a clipped block stored at the wrong index would differ here.
    EXPECT_EQ(0, std::memcmp(b.Image, r.Image, 256));
}

TEST_F(IchDriver, BlockOffsetsAboveTheLimitAreClippedAsTheHostSendsThem) {
    for (int i = 0; i < 256; ++i) {
        auto w = request(zd::OP_WRITE_BYTE, 0x5C, static_cast<uint8_t>(i));
        // The XOR gives each register a distinct value, so a shifted block is noticed: register
        // 242 holds 0xCE and register 250 holds 0xC6. The registers skipped below are not read by
        // the later checks.
        w.DataLow = static_cast<uint8_t>(i ^ 0x3C);
        if (i != 0x5A && i != 0x5B && (i < 0x10 || i > 0x1C)) {
            ASSERT_TRUE(transact(w));
        }
    }
    auto r = request(zd::OP_BLOCK_READ, 0x5C, 0);
    r.Offset = 250;
    r.ReadCount = 15;
    ASSERT_TRUE(transact(r));
    // Command 242 went out; the bytes land from index 242 and stop at the array's end.
    for (int i = 242; i < 256; ++i) EXPECT_EQ(r.Buffer[i], i ^ 0x3C) << i;
    EXPECT_EQ(r.Buffer[241], 0);
    for (int i = 250; i < 256; ++i) EXPECT_EQ(r.Image[i], r.Buffer[i]);

    // A block write of 3 bytes at offset 0x80, and a count beyond the array.
    auto w = request(zd::OP_BLOCK_WRITE, 0x5C, 0);
    // Command is 0 while Offset is 0x80, so the data can only reach 0x80 if Offset picks the start
    // register.
    w.Offset = 0x80;
    w.WriteCount = 3;
    w.Buffer[0x80] = 1;
    w.Buffer[0x81] = 2;
    w.Buffer[0x82] = 3;
    ASSERT_TRUE(transact(w));
    // Reading from 0x81 covers the second and third bytes, 2 and 3. The first byte lands low,
    // which makes 0x0302.
    auto check = request(zd::OP_READ_WORD, 0x5C, 0x81);
    ASSERT_TRUE(transact(check));
    EXPECT_EQ(+check.Result, 0x0302);
    w.Offset = 0xFE;
    w.WriteCount = 100000;
    EXPECT_TRUE(transact(w));
}

TEST_F(IchDriver, UnknownOperationsAreInvalidRequests) {
    for (uint8_t op : {0, 1, 2, 11, 200, 255}) {
        auto r = request(op, 0x5C, 0x5A);
        EXPECT_FALSE(transact(r)) << int(op);
        // Win32 error 1 is ERROR_INVALID_FUNCTION.
        EXPECT_EQ(handle->lastError(), 1u);
    }
}

TEST_F(IchDriver, ReservedBusTypesSelectButCannotTransact) {
    for (uint32_t type : {3u, 10u, 12u, 14u, 0u, 17u, 0xFFFFFFFFu}) {
        // Selection accepts even unknown numbers, so its success does not prove that a bus is
        // usable. The failing read also shows that the Intel bus chosen in setup is no longer in
        // use.
        EXPECT_TRUE(selectBus(type)) << type;
        auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5A);
        EXPECT_FALSE(transact(r)) << type;
    }
}

TEST_F(IchDriver, SelectingAnotherVendorsBusFindsNoDeviceAndZeroesTheBridgeRecord) {
    uint32_t returned = 0;
    uint32_t type = zd::BUS_NVIDIA_SMBUS_1;
    EXPECT_FALSE(control(zd::IOCTL_SELECT_BUS, &type, 4, nullptr, 0, returned));
    EXPECT_EQ(handle->lastError(), 433u);
    zd::PCI_DEVICE_RECORD record{};
    // Setup had filled this record, so zeros mean the failed selection cleared it. The read at the
    // end fails as well: the earlier bus does not stay selected after a failure.
    ASSERT_TRUE(control(zd::IOCTL_GET_CHIPSET_DEVICE, nullptr, 0, &record, 7, returned));
    const zd::PCI_DEVICE_RECORD zero{};
    EXPECT_EQ(0, std::memcmp(&record, &zero, 7));
    auto r = request(zd::OP_READ_BYTE, 0x5C, 0x5A);
    EXPECT_FALSE(transact(r));
}

TEST_F(IchDriver, UnloadRemovesTheDeviceName) {
    handle.reset();
    kernel().unloadDriver(driverId);
    uint32_t error = 0;
    EXPECT_EQ(kernel().open(zd::kUserDevicePath, error), nullptr);
    // Win32 error 2 is ERROR_FILE_NOT_FOUND: the name itself is gone, rather than access being
    // denied.
    EXPECT_EQ(error, 2u);
}

}  // namespace
}  // namespace qmv::test
