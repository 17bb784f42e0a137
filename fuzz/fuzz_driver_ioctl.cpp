// Fuzzes Zendrel's device control path: a run of calls with arbitrary
// control codes, buffer lengths and buffer contents (request blocks with any
// Offset, counts and operation) against the driver on simulated chipsets.
// The driver must never crash or overrun, must never hand back more than the
// output buffer holds, and must give back a request block whose geometry
// fields are the ones sent (an overrun of Buffer would land in them).
//
// Input: byte 0 picks the board; then per call: one byte picking the control
// code (or, with bit 7 set, four raw code bytes follow), two bytes each for
// the input and output lengths, then the input buffer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/Zendrel.h"
#include "interface/ZendrelInterface.h"
#include "machine/Machine.h"
#include "machine/description/MachineDescription.h"
#include "platform/clock/Clock.h"

namespace {

namespace zd = qmv::zendrel;

constexpr uint32_t kMaxLength = 600;
constexpr int kMaxCalls = 12;
constexpr uint8_t kChipAddress = 0x5C;

struct Board {
    const char* chipset;
    // Hosts whose absent-slave wait is the 2 s timer (2 million simulated
    // port reads) or whose read-all would wait 256 times: requests are kept
    // on the chip there, so an input stays fast.
    bool keepOnChip;
};

const Board kBoards[] = {
    {"family = intel-ich", true},
    {"family = intel-sch", true},
    {"family = nvidia", false},
    {"family = nvidia\nhost-hangs = yes", true},
    // With its SMBus function: a host in the ISA bridge is found only after
    // a search of every PCI bus (131,000 configuration reads, the cost of a
    // hundred ordinary inputs) at each selection; the driver tests cover it.
    {"family = via\nsmbus-device = 0x3074", true},
    {"family = ati", true},
    {"family = sis", true},
    {"family = sis\nisa-bridge = 0x0968", true},
    {"family = ali", false},
    {"family = amd", false},
    {"family = nvidia\naux-base = 0x5000", false},
};
constexpr std::size_t kBoardCount = sizeof kBoards / sizeof kBoards[0];

const uint32_t kCodes[] = {
    zd::IOCTL_SELECT_BUS,         zd::IOCTL_SMBUS_TRANSACT,   zd::IOCTL_RESTORE_BRIDGE,
    zd::IOCTL_GET_CHIPSET_DEVICE, zd::IOCTL_GET_ISA_BRIDGE,   zd::IOCTL_GET_SMBUS_DEVICE,
    zd::IOCTL_GET_DISPLAY_DEVICE, zd::IOCTL_GET_PARPORT_BASE, zd::IOCTL_GET_DISPLAY_IO_BASE,
    zd::IOCTL_GET_SMBUS_BASE,     zd::IOCTL_PORT_READ_BYTE,   zd::IOCTL_PORT_WRITE_BYTE,
    zd::IOCTL_PCI_READ_DWORD,     zd::IOCTL_PCI_WRITE_DWORD,  zd::IOCTL_AUX_READ_DWORD,
    zd::IOCTL_AUX_WRITE_DWORD,
};
constexpr std::size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

const uint32_t kBusOfBoard[] = {
    zd::BUS_INTEL_SMBUS, zd::BUS_INTEL_SMBUS, zd::BUS_NVIDIA_SMBUS_1, zd::BUS_NVIDIA_SMBUS_1,
    zd::BUS_VIA_SMBUS,   zd::BUS_ATI_SMBUS,   zd::BUS_SIS_SMBUS,      zd::BUS_SIS_SMBUS,
    zd::BUS_ALI_SMBUS,   zd::BUS_AMD_SMBUS,   zd::BUS_NVIDIA_SMBUS_1,
};
static_assert(sizeof kBusOfBoard / sizeof kBusOfBoard[0] == kBoardCount);

qmv::machine::MachineDescription descriptionOf(std::size_t board) {
    const std::string text = std::string("[os]\nplatform = nt\nversion = 6.1\n") +
                             "architecture = x64\n[chipset]\n" + kBoards[board].chipset +
                             "\n[driver-chip]\nidentification = 0x0410\naddress = 0x5C\n";
    return qmv::machine::MachineDescription::parse(text, "fuzz.conf");
}

// Each board's machine is built once per process. Every input powers it on
// again (the device models reset, the time back at zero) and gets the driver
// loaded into a new kernel and the board's bus selected, so that nothing one
// input leaves behind (host registers, bridge settings, the driver's
// records, armed timers, the time) reaches the next and every input
// reproduces on its own.
struct Rig {
    qmv::platform::VirtualClock clock;
    qmv::machine::Machine machine;
    std::unique_ptr<qmv::platform::DeviceHandle> handle;

    explicit Rig(std::size_t board) : machine(descriptionOf(board)) {
        machine.attachClock(clock);
        machine.driverKernel().attachClock(clock);
    }

    // The driver core is one image with one import table, as a loaded
    // driver is: it is bound to the kernel that loaded it last, so each
    // input unloads it (powerOff) before another board's kernel loads it.
    void powerOn(std::size_t board) {
        machine.reset();
        clock = qmv::platform::VirtualClock();
        int id = 0;
        auto& kernel = machine.driverKernel().kernel();
        if (kernel.loadDriver(&zd::driver::ImageEntry, "Zendrel", id) != zd::STATUS_SUCCESS) {
            std::abort();
        }
        uint32_t error = 0;
        handle = kernel.open(zd::kUserDevicePath, error);
        if (!handle) std::abort();
        uint32_t type = kBusOfBoard[board];
        uint32_t returned = 0;
        handle->control(zd::IOCTL_SELECT_BUS, &type, sizeof type, nullptr, 0, returned);
    }
    // The handle closed and the driver gone with the kernel that loaded it.
    void powerOff() {
        handle.reset();
        machine.driverKernel().restart();
    }
};

// The board's rig, powered on for one input and off when it ends.
class Session {
  public:
    explicit Session(std::size_t board) {
        static std::unique_ptr<Rig> rigs[kBoardCount];
        if (!rigs[board]) rigs[board] = std::make_unique<Rig>(board);
        rig_ = rigs[board].get();
        rig_->powerOn(board);
    }
    ~Session() { rig_->powerOff(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    qmv::platform::DeviceHandle& handle() { return *rig_->handle; }

  private:
    Rig* rig_;
};

struct Reader {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
};

// Keeps a request on the chip where the board's waits would make it slow.
void tame(std::vector<uint8_t>& in, bool keepOnChip) {
    if (in.size() != sizeof(zd::SMBUS_REQUEST)) return;
    zd::SMBUS_REQUEST r;
    std::memcpy(&r, in.data(), sizeof r);
    const bool readAll = r.Operation == zd::OP_READ_ALL || r.Operation == zd::OP_READ_ALL_BLOCKS;
    if (keepOnChip || readAll) r.Address = kChipAddress;
    std::memcpy(in.data(), &r, sizeof r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const std::size_t board = in.byte() % kBoardCount;
    // Every input starts from a selected chipset bus; the calls may select another.
    Session session(board);
    uint32_t selected = kBusOfBoard[board];
    for (int call = 0; call < kMaxCalls && !in.empty(); ++call) {
        const uint8_t pick = in.byte();
        uint32_t code = kCodes[pick % kCodeCount];
        if ((pick & 0x80) != 0) code = static_cast<uint32_t>(in.word() | in.word() << 16);
        const uint32_t inLength = in.word() % kMaxLength;
        const uint32_t outLength = in.word() % kMaxLength;
        std::vector<uint8_t> input(inLength, 0);
        for (auto& b : input) b = in.byte();
        if (code == zd::IOCTL_SMBUS_TRANSACT) tame(input, kBoards[board].keepOnChip);
        if ((code == zd::IOCTL_PORT_WRITE_BYTE || code == zd::IOCTL_PCI_WRITE_DWORD) &&
            inLength >= sizeof(zd::RAW_REQUEST)) {
            // Raw writes take the same driver path wherever they go; aimed at
            // the board's SMBus host or its BARs they would leave the board
            // slow for the rest of the input (every later wait running out),
            // so they go to port
            // 0x80 and to bus 1, where nothing sits. The upper address bits
            // stay, for the driver's truncation to the port width.
            zd::RAW_REQUEST raw;
            std::memcpy(&raw, input.data(), sizeof raw);
            raw.Address = (raw.Address & 0xFFFF0000u) | 0x80u;
            raw.Bus = 1;
            std::memcpy(input.data(), &raw, sizeof raw);
        }
        if (code == zd::IOCTL_SELECT_BUS && inLength == 4) {
            // Only chipset buses: the parallel-port and display buses have no
            // devices on these boards, and reserved types select nothing.
            std::memcpy(&selected, input.data(), 4);
            if (selected != kBusOfBoard[board]) {
                selected = kBusOfBoard[board];
                std::memcpy(input.data(), &selected, 4);
            }
        }

        // Guard bytes after the output buffer catch a copy past its length.
        constexpr uint32_t kGuard = 16;
        std::vector<uint8_t> output(outLength + kGuard, 0xA5);
        uint32_t returned = 0xFFFFFFFF;
        const bool ok =
            session.handle().control(code, input.empty() ? nullptr : input.data(), inLength,
                                     outLength == 0 ? nullptr : output.data(), outLength, returned);
        if (returned > outLength) std::abort();
        for (uint32_t i = outLength; i < outLength + kGuard; ++i) {
            if (output[i] != 0xA5) std::abort();
        }
        if (!ok && returned != 0) std::abort();
        if (ok && code == zd::IOCTL_SMBUS_TRANSACT) {
            if (returned != sizeof(zd::SMBUS_REQUEST)) std::abort();
            zd::SMBUS_REQUEST sent;
            zd::SMBUS_REQUEST back;
            std::memcpy(&sent, input.data(), sizeof sent);
            std::memcpy(&back, output.data(), sizeof back);
            if (back.Address != sent.Address || back.WriteCount != sent.WriteCount) std::abort();
            if (sent.Operation != zd::OP_READ_ALL_BLOCKS &&
                (back.ReadCount != sent.ReadCount || back.Offset != sent.Offset)) {
                std::abort();
            }
        }
    }
    return 0;
}
