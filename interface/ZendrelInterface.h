// The contract between the bus driver and its clients: device names, I/O
// control codes, request blocks, bus types and completion status values.
// Both sides compile this header; nothing else crosses the boundary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmv::zendrel {

// Names of the device.
inline constexpr const char* kKernelDeviceName = "\\Device\\Zendrel";
inline constexpr const char* kSymbolicLinkName = "\\DosDevices\\Zendrel";
inline constexpr const char* kUserDevicePath = "\\\\.\\Zendrel";

// Control codes: device type 0xA411, buffered transfer, any access.
inline constexpr uint32_t kDeviceType = 0xA411;
constexpr uint32_t controlCode(uint32_t function) {
    return kDeviceType << 16 | function << 2;
}

inline constexpr uint32_t IOCTL_SELECT_BUS = controlCode(0xC01);
inline constexpr uint32_t IOCTL_SMBUS_TRANSACT = controlCode(0xC02);
inline constexpr uint32_t IOCTL_RESTORE_BRIDGE = controlCode(0xC03);
inline constexpr uint32_t IOCTL_GET_CHIPSET_DEVICE = controlCode(0xC04);
inline constexpr uint32_t IOCTL_GET_ISA_BRIDGE = controlCode(0xC05);
inline constexpr uint32_t IOCTL_GET_SMBUS_DEVICE = controlCode(0xC06);
inline constexpr uint32_t IOCTL_GET_PARPORT_BASE = controlCode(0xC07);
inline constexpr uint32_t IOCTL_GET_SMBUS_BASE = controlCode(0xC08);
inline constexpr uint32_t IOCTL_GET_DISPLAY_DEVICE = controlCode(0xC09);
inline constexpr uint32_t IOCTL_GET_DISPLAY_IO_BASE = controlCode(0xC0A);
inline constexpr uint32_t IOCTL_PORT_READ_BYTE = controlCode(0xC0B);
inline constexpr uint32_t IOCTL_PORT_WRITE_BYTE = controlCode(0xC0C);
inline constexpr uint32_t IOCTL_PCI_READ_DWORD = controlCode(0xC0D);
inline constexpr uint32_t IOCTL_PCI_WRITE_DWORD = controlCode(0xC0E);
inline constexpr uint32_t IOCTL_AUX_READ_DWORD = controlCode(0xC0F);
inline constexpr uint32_t IOCTL_AUX_WRITE_DWORD = controlCode(0xC10);

// Operation codes of an SMBus request.
inline constexpr uint8_t OP_READ_ALL = 3;
inline constexpr uint8_t OP_READ_BYTE = 4;
inline constexpr uint8_t OP_WRITE_BYTE = 5;
inline constexpr uint8_t OP_READ_WORD = 6;
inline constexpr uint8_t OP_WRITE_WORD = 7;
inline constexpr uint8_t OP_BLOCK_READ = 8;
inline constexpr uint8_t OP_BLOCK_WRITE = 9;
inline constexpr uint8_t OP_READ_ALL_BLOCKS = 10;

// Bus types sent with IOCTL_SELECT_BUS.
enum BusType : uint32_t {
    BUS_INTEL_SMBUS = 1,
    BUS_PARALLEL_PORT = 2,
    BUS_RESERVED_3 = 3,
    BUS_ATI_DDC_60 = 4,
    BUS_ATI_DDC_64 = 5,
    BUS_ATI_DDC_68_6C = 6,
    BUS_NVIDIA_SMBUS_1 = 7,
    BUS_NVIDIA_SMBUS_2 = 8,
    BUS_VIA_SMBUS = 9,
    BUS_RESERVED_10 = 10,
    BUS_ATI_SMBUS = 11,
    BUS_RESERVED_12 = 12,
    BUS_SIS_SMBUS = 13,
    BUS_RESERVED_14 = 14,
    BUS_ALI_SMBUS = 15,
    BUS_AMD_SMBUS = 16,
};

// Vendors whose device a bus type needs.
inline constexpr uint16_t VENDOR_INTEL = 0x8086;
inline constexpr uint16_t VENDOR_NVIDIA = 0x10DE;
inline constexpr uint16_t VENDOR_ATI = 0x1002;
inline constexpr uint16_t VENDOR_VIA = 0x1106;
inline constexpr uint16_t VENDOR_SIS = 0x1039;
inline constexpr uint16_t VENDOR_ALI = 0x10B9;
inline constexpr uint16_t VENDOR_AMD = 0x1022;

// Completion status values.
using NTSTATUS = uint32_t;
inline constexpr NTSTATUS STATUS_SUCCESS = 0x00000000;
inline constexpr NTSTATUS STATUS_TIMEOUT = 0x00000102;
inline constexpr NTSTATUS STATUS_UNSUCCESSFUL = 0xC0000001;
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = 0xC000000D;
inline constexpr NTSTATUS STATUS_NO_SUCH_DEVICE = 0xC000000E;
inline constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = 0xC0000010;

// Success-class statuses have the two top bits clear; the client then gets
// the block back and a true result.
constexpr bool NT_SUCCESS(NTSTATUS status) {
    return (status >> 30) <= 1;
}

// Sizes of the block arrays.
inline constexpr size_t kRegisterCount = 256;
// Highest start offset of a block read.
inline constexpr uint32_t kMaxBlockReadOffset = 241;

#pragma pack(push, 1)

// The identity of one PCI function found by the driver; all zero when never filled.
struct PCI_DEVICE_RECORD {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint8_t Bus;
    uint8_t Device;    // 0..31
    uint8_t Function;  // 0..7
};

// One SMBus transaction, sent and returned whole.
struct SMBUS_REQUEST {
    uint8_t Address;  // 8-bit form: 7-bit address in bits 7..1
    uint8_t Command;
    uint8_t Reserved0;  // high byte of a 16-bit Command write
    uint8_t DataLow;
    uint8_t DataHigh;
    uint16_t Result;
    uint8_t Operation;
    uint8_t Image[kRegisterCount];
    uint8_t Buffer[kRegisterCount];
    uint32_t ReadCount;
    uint32_t Offset;
    uint32_t Reserved1;
    uint32_t WriteCount;
};

// A raw port, PCI configuration or auxiliary window access.
struct RAW_REQUEST {
    uint32_t Address;
    uint32_t ReadValue;
    uint32_t WriteValue;
    uint32_t Reserved;
    uint8_t Bus;
    uint8_t Device;    // low 5 bits used
    uint8_t Function;  // low 3 bits used
};

#pragma pack(pop)

static_assert(sizeof(PCI_DEVICE_RECORD) == 7);
static_assert(sizeof(SMBUS_REQUEST) == 536);
static_assert(sizeof(RAW_REQUEST) == 19);
static_assert(offsetof(SMBUS_REQUEST, Result) == 5);
static_assert(offsetof(SMBUS_REQUEST, Operation) == 7);
static_assert(offsetof(SMBUS_REQUEST, Image) == 8);
static_assert(offsetof(SMBUS_REQUEST, Buffer) == 264);
static_assert(offsetof(SMBUS_REQUEST, ReadCount) == 520);
static_assert(offsetof(SMBUS_REQUEST, Offset) == 524);
static_assert(offsetof(SMBUS_REQUEST, WriteCount) == 532);
static_assert(offsetof(RAW_REQUEST, Bus) == 16);
static_assert(IOCTL_SELECT_BUS == 0xA4113004 && IOCTL_AUX_WRITE_DWORD == 0xA4113040);
static_assert(NT_SUCCESS(STATUS_TIMEOUT) && !NT_SUCCESS(STATUS_UNSUCCESSFUL));

}  // namespace qmv::zendrel
