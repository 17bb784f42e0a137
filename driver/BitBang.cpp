// Two-wire buses driven line by line: on the first parallel port and on the
// DDC lines of an ATI display adapter. One protocol engine, two sets of pin
// operations. Nothing is checked: the acknowledge is read and ignored.
#include "driver/HostAccess.h"

namespace qmv::zendrel::driver {

namespace {

constexpr USHORT kDelayPort = 0x80;
constexpr ULONG kDelayReads = 15;

// Parallel port: data bit 0 drives data; control bit 0 (inverted strobe)
// pulls the clock low; control bit 5 turns the data lines around.
constexpr ULONG kControlOffset = 2;
constexpr UCHAR kDataBit = 0x01;
constexpr UCHAR kStrobe = 0x01;
constexpr UCHAR kInputMode = 0x20;

// Display GPIO register: bits 0 / 1 the data / clock outputs, bits 16 / 17
// their output enables, bit 8 the data input.
constexpr ULONG kSdaOut = 0x00000001;
constexpr ULONG kSclOut = 0x00000002;
constexpr ULONG kSdaEnable = 0x00010000;
constexpr ULONG kSclEnable = 0x00020000;
constexpr ULONG kSdaIn = 0x00000100;
constexpr ULONG kWindowMask = 0xFF00;

struct Pins {
    DRIVER_STATE* s;
    bool parallel;
    ULONG gpio;

    void bitDelay() const {
        for (ULONG i = 0; i < kDelayReads; ++i) READ_PORT_UCHAR(kDelayPort);
    }
    // Parallel port registers.
    USHORT data() const { return s->ParallelPortBase; }
    USHORT control() const { return static_cast<USHORT>(s->ParallelPortBase + kControlOffset); }
    void port(USHORT p, UCHAR set, UCHAR clear) const {
        WRITE_PORT_UCHAR(p, static_cast<UCHAR>((READ_PORT_UCHAR(p) & ~clear) | set));
    }
    // Display register: index, then read-modify-write of the data window.
    void gpioUpdate(ULONG set, ULONG clear) const {
        const USHORT w = s->DisplayWindowBase;
        WRITE_PORT_ULONG(w, gpio);
        const auto dataPort = static_cast<USHORT>(w + 4);
        WRITE_PORT_ULONG(dataPort, (READ_PORT_ULONG(dataPort) & ~clear) | set);
    }

    void dataLow() const {
        if (parallel)
            port(data(), 0, kDataBit);
        else
            gpioUpdate(kSdaEnable, kSdaOut);
    }
    void dataHigh() const {
        if (parallel)
            port(data(), kDataBit, 0);
        else
            gpioUpdate(kSdaEnable | kSdaOut, 0);
    }
    void clockLow() const {
        if (parallel)
            port(control(), kStrobe, 0);
        else
            gpioUpdate(kSclEnable, kSclOut);
    }
    void clockHigh() const {
        if (parallel)
            port(control(), 0, kStrobe);
        else
            gpioUpdate(kSclEnable | kSclOut, 0);
    }
    void dataInput() const {
        if (parallel)
            port(control(), kInputMode, 0);
        else
            gpioUpdate(0, kSdaEnable);
    }
    void dataOutput() const {
        if (parallel)
            port(control(), 0, kInputMode);
        else
            gpioUpdate(kSdaEnable, 0);
    }
    UCHAR readData() const {
        if (parallel) return READ_PORT_UCHAR(data()) & kDataBit;
        WRITE_PORT_ULONG(s->DisplayWindowBase, gpio);
        return (READ_PORT_ULONG(static_cast<USHORT>(s->DisplayWindowBase + 4)) & kSdaIn) != 0;
    }
};

// The GPIO register each display bus type drives; the 0x68 / 0x6C type
// takes 0x68 on the adapters listed.
constexpr ULONG kGpioDdc60 = 0x60;
constexpr ULONG kGpioDdc64 = 0x64;
constexpr ULONG kGpioDdc68 = 0x68;
constexpr ULONG kGpioDdc6C = 0x6C;
constexpr USHORT kAdaptersOnGpio68[] = {0x4144, 0x4150, 0x4152, 0x554D, 0x5E4B};

ULONG GpioOf(const DRIVER_STATE* s) {
    if (s->BusType == BUS_ATI_DDC_60) return kGpioDdc60;
    if (s->BusType == BUS_ATI_DDC_64) return kGpioDdc64;
    for (const USHORT id : kAdaptersOnGpio68) {
        if (s->DisplayAdapter.DeviceId == id) return kGpioDdc68;
    }
    return kGpioDdc6C;
}

Pins PinsOf(DRIVER_STATE* s) {
    if (s->BusType == BUS_PARALLEL_PORT) return {s, true, 0};
    return {s, false, GpioOf(s)};
}

void Start(const Pins& p) {
    p.bitDelay();
    p.dataLow();
    p.bitDelay();
    p.clockLow();
}

void Stop(const Pins& p) {
    p.clockLow();
    p.dataHigh();
    if (p.parallel) p.dataOutput();
    p.bitDelay();
    p.clockHigh();
}

void WriteByte(const Pins& p, UCHAR b) {
    p.dataOutput();
    for (int bit = 7; bit >= 0; --bit) {
        p.clockLow();
        if ((b >> bit) & 1)
            p.dataHigh();
        else
            p.dataLow();
        p.bitDelay();
        p.clockHigh();
        p.bitDelay();
    }
    p.clockLow();
    p.dataInput();
    p.bitDelay();
    p.clockHigh();
    p.bitDelay();
    p.readData();  // the acknowledge, not checked
    if (p.parallel) {
        p.bitDelay();
        p.clockLow();
    }
}

UCHAR ReadByte(const Pins& p) {
    p.dataInput();
    UCHAR value = 0;
    for (int i = 0; i < 8; ++i) {
        p.clockLow();
        p.bitDelay();
        p.clockHigh();
        p.bitDelay();
        value = static_cast<UCHAR>(value << 1 | p.readData());
    }
    if (p.parallel) {
        p.dataOutput();
        p.clockLow();
        p.bitDelay();
        p.dataHigh();
        p.clockHigh();
        p.bitDelay();
        p.clockLow();
    } else {
        p.dataInput();
        p.clockLow();
        p.bitDelay();
        p.dataHigh();
        p.clockHigh();
    }
    return value;
}

}  // namespace

NTSTATUS FindDisplayWindow(DRIVER_STATE* s) {
    // The I/O window is in BAR 4, or in BAR 1 when BAR 4 holds none.
    ULONG value = ReadConfig32(s->DisplayAdapter, pci::kBar4);
    if ((value & kWindowMask) == 0) value = ReadConfig32(s->DisplayAdapter, pci::kBar1);
    s->DisplayWindowBase = static_cast<USHORT>(value & kWindowMask);
    return STATUS_SUCCESS;
}

NTSTATUS BitBangRead(DRIVER_STATE* s) {
    const Pins p = PinsOf(s);
    SMBUS_REQUEST& r = s->Request;
    Start(p);
    WriteByte(p, r.Address);
    WriteByte(p, r.Command);
    Stop(p);
    Start(p);
    WriteByte(p, static_cast<UCHAR>(r.Address + 1));
    r.Result = ReadByte(p);
    Stop(p);
    return STATUS_SUCCESS;
}

NTSTATUS BitBangWrite(DRIVER_STATE* s) {
    const Pins p = PinsOf(s);
    SMBUS_REQUEST& r = s->Request;
    Start(p);
    WriteByte(p, r.Address);
    WriteByte(p, r.Command);
    WriteByte(p, r.DataLow);
    Stop(p);
    return STATUS_SUCCESS;
}

}  // namespace qmv::zendrel::driver
