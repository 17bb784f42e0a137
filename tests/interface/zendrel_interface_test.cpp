// The driver contract as a client lays it out in memory: the blocks are
// copied byte for byte, so field positions and little-endian order matter.
#include <gtest/gtest.h>

#include <cstring>

#include "interface/ZendrelInterface.h"

namespace qmv::zendrel {
namespace {

// In the Windows control-code layout these are device type 0xA411 with functions 0xC01 to 0xC10.
// The function number starts at bit 2, hence the step of 4 from one code to the next.
TEST(ZendrelInterface, ControlCodesAreTheDocumentedValues) {
    const std::pair<uint32_t, uint32_t> codes[] = {
        {IOCTL_SELECT_BUS, 0xA4113004},         {IOCTL_SMBUS_TRANSACT, 0xA4113008},
        {IOCTL_RESTORE_BRIDGE, 0xA411300C},     {IOCTL_GET_CHIPSET_DEVICE, 0xA4113010},
        {IOCTL_GET_ISA_BRIDGE, 0xA4113014},     {IOCTL_GET_SMBUS_DEVICE, 0xA4113018},
        {IOCTL_GET_PARPORT_BASE, 0xA411301C},   {IOCTL_GET_SMBUS_BASE, 0xA4113020},
        {IOCTL_GET_DISPLAY_DEVICE, 0xA4113024}, {IOCTL_GET_DISPLAY_IO_BASE, 0xA4113028},
        {IOCTL_PORT_READ_BYTE, 0xA411302C},     {IOCTL_PORT_WRITE_BYTE, 0xA4113030},
        {IOCTL_PCI_READ_DWORD, 0xA4113034},     {IOCTL_PCI_WRITE_DWORD, 0xA4113038},
        {IOCTL_AUX_READ_DWORD, 0xA411303C},     {IOCTL_AUX_WRITE_DWORD, 0xA4113040},
    };
    for (const auto& [code, value] : codes) EXPECT_EQ(code, value);
}

TEST(ZendrelInterface, SixteenBitCommandWriteLandsInTheReservedByte) {
    SMBUS_REQUEST request{};
    const uint16_t command = 0x015A;
    // Two bytes are copied to the one-byte Command: the low byte 0x5A stays there and the high
    // byte 0x01 lands in the field right behind it.
    std::memcpy(&request.Command, &command, sizeof command);
    EXPECT_EQ(request.Command, 0x5A);
    EXPECT_EQ(request.Reserved0, 0x01);
    request.Result = 0x1234;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    // Result starts at the odd offset 5, so the structure must stay packed; normal alignment would
    // move it to 6.
    EXPECT_EQ(bytes[5], 0x34);
    EXPECT_EQ(bytes[6], 0x12);
}

// NT_SUCCESS tests the sign of the status. STATUS_TIMEOUT is 0x102, a positive number, so a caller
// that cares about timeouts has to compare for it separately.
TEST(ZendrelInterface, SuccessClassIncludesTheTimeout) {
    EXPECT_TRUE(NT_SUCCESS(STATUS_SUCCESS));
    EXPECT_TRUE(NT_SUCCESS(STATUS_TIMEOUT));
    for (NTSTATUS s : {STATUS_UNSUCCESSFUL, STATUS_INVALID_PARAMETER, STATUS_NO_SUCH_DEVICE,
                       STATUS_INVALID_DEVICE_REQUEST}) {
        EXPECT_FALSE(NT_SUCCESS(s));
    }
}

}  // namespace
}  // namespace qmv::zendrel
