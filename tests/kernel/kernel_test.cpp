// The kernel stand-in: timers follow the platform clock, delays sleep on it,
// and the device namespace reaches a loaded driver's device.
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

namespace qmv::test {
namespace {

using namespace qmv::kernel;

class NullHardware final : public KernelHardware {
  public:
    uint8_t readPort8(uint16_t) override { return 0xFF; }
    void writePort8(uint16_t, uint8_t) override {}
    uint8_t readConfig8(uint8_t, uint8_t, uint8_t, uint8_t) override { return 0xFF; }
    void writeConfig8(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) override {}
    bool functionPresent(uint8_t, uint8_t, uint8_t) override { return false; }
    bool readMsr(uint32_t, uint64_t&) override { return false; }
    std::optional<uint16_t> parallelPortBase() override { return std::nullopt; }
};

struct Echo {
    KDPC dpc;
    KTIMER timer;
    int fired = 0;
};
Echo* echo = nullptr;

// A minimal driver: "\Device\Echo" answers code 1 with its input and code 2
// with STATUS_TIMEOUT.
NTSTATUS EchoEntry(DRIVER_OBJECT* driver, UNICODE_STRING*) {
    BindKernelImports(driver->Kernel);
    UNICODE_STRING name, link;
    RtlInitUnicodeString(&name, "\\Device\\Echo");
    RtlInitUnicodeString(&link, "\\DosDevices\\Echo");
    DEVICE_OBJECT* device = nullptr;
    NTSTATUS status =
        IoCreateDevice(driver, sizeof(Echo), &name, FILE_DEVICE_UNKNOWN, 0, 0, &device);
    if (!NT_SUCCESS(status)) return status;
    echo = static_cast<Echo*>(device->DeviceExtension);
    driver->MajorFunction[IRP_MJ_CREATE] =
        driver->MajorFunction[IRP_MJ_CLOSE] = [](DEVICE_OBJECT*, IRP* irp) {
            irp->IoStatus.Status = STATUS_SUCCESS;
            IoCompleteRequest(irp, 0);
            return STATUS_SUCCESS;
        };
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = [](DEVICE_OBJECT*, IRP* irp) {
        IO_STACK_LOCATION* s = IoGetCurrentIrpStackLocation(irp);
        const bool timeout = s->DeviceIoControl.IoControlCode == 2;
        irp->IoStatus.Status = timeout ? STATUS_TIMEOUT : STATUS_SUCCESS;
        irp->IoStatus.Information = s->DeviceIoControl.InputBufferLength;
        IoCompleteRequest(irp, 0);
        return irp->IoStatus.Status;
    };
    KeInitializeDpc(
        &echo->dpc, [](KDPC*, void* c, void*, void*) { ++static_cast<Echo*>(c)->fired; }, echo);
    return IoCreateSymbolicLink(&link, &name);
}

TEST(Kernel, TimerFiresWhenBusTimePassesItsDueTime) {
    platform::VirtualClock clock;
    NullHardware hw;
    Kernel kernel(clock, hw);
    int id = 0;
    ASSERT_EQ(kernel.loadDriver(&EchoEntry, "Echo", id), STATUS_SUCCESS);
    LARGE_INTEGER due;
    due.QuadPart = -2000 * 10000;
    kernel.setTimer(&echo->timer, due, &echo->dpc);
    // A million port reads are a virtual second of bus time.
    for (int i = 0; i < 1000000; ++i) kernel.in8(0x80);
    EXPECT_EQ(clock.monotonicMs(), 1000);
    EXPECT_EQ(echo->fired, 0);
    kernel.delay(-1000 * 10000);
    EXPECT_EQ(clock.monotonicMs(), 2000);
    EXPECT_EQ(echo->fired, 1);
    EXPECT_EQ(kernel.irql(), PASSIVE_LEVEL);
    // Cancelled timers stay quiet.
    kernel.setTimer(&echo->timer, due, &echo->dpc);
    EXPECT_TRUE(kernel.cancelTimer(&echo->timer));
    kernel.delay(-5000 * 10000);
    EXPECT_EQ(echo->fired, 1);
}

// One register at 0x400 that changes only when written; 0x80 reads as bus noise.
class RegisterHardware final : public KernelHardware {
  public:
    uint8_t readPort8(uint16_t port) override {
        ++reads;
        return port == 0x400 ? reg : 0xFF;
    }
    void writePort8(uint16_t port, uint8_t value) override {
        if (port == 0x400) reg = value;
    }
    uint8_t readConfig8(uint8_t, uint8_t, uint8_t, uint8_t) override { return 0xFF; }
    void writeConfig8(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) override {}
    bool functionPresent(uint8_t, uint8_t, uint8_t) override { return false; }
    bool readMsr(uint32_t, uint64_t&) override { return false; }
    std::optional<uint16_t> parallelPortBase() override { return std::nullopt; }
    bool readIsSteady(uint16_t port) override { return port == 0x400; }
    uint8_t reg = 0;
    int reads = 0;  // reads that reached the hardware
};

TEST(Kernel, PollOfASteadyRegisterJumpsToItsTimerAndKeepsOtherLoopsExact) {
    platform::VirtualClock clock;
    RegisterHardware hw;
    Kernel kernel(clock, hw);
    int id = 0;
    ASSERT_EQ(kernel.loadDriver(&EchoEntry, "Echo", id), STATUS_SUCCESS);
    LARGE_INTEGER due;
    due.QuadPart = -2000 * 10000;

    // A timed wait: arm, then poll until the routine runs. It ends at the
    // due time exactly, after a handful of reads instead of two million.
    kernel.out8(0x400, 0x01);
    const int64_t start = clock.monotonicMs();
    kernel.setTimer(&echo->timer, due, &echo->dpc);
    int reads = 0;
    while (echo->fired == 0 && reads < 3000000) {
        kernel.in8(0x400);
        ++reads;
    }
    EXPECT_EQ(echo->fired, 1);
    EXPECT_EQ(clock.monotonicMs(), start + 2000);
    EXPECT_LT(reads, 10);

    // A counted loop started after a write keeps its bus time, timer or not.
    kernel.setTimer(&echo->timer, due, &echo->dpc);
    kernel.out8(0x400, 0x02);
    const int64_t before = clock.monotonicMs();
    for (int i = 0; i < 5000; ++i) kernel.in8(0x400);
    EXPECT_EQ(clock.monotonicMs(), before + 5);
    EXPECT_EQ(echo->fired, 1);

    // A register that may change by itself is polled the long way.
    kernel.cancelTimer(&echo->timer);
    kernel.setTimer(&echo->timer, due, &echo->dpc);
    const int64_t noisy = clock.monotonicMs();
    for (int i = 0; i < 5000; ++i) kernel.in8(0x80);
    EXPECT_EQ(clock.monotonicMs(), noisy + 5);
    EXPECT_EQ(echo->fired, 1);
    kernel.cancelTimer(&echo->timer);
}

// A counted wait that runs out re-reads a steady register thousands of
// times: each read is counted and takes its bus time, but only the first
// reaches the device. A write, or a new request (the port-I/O library may
// have written between requests), sends the next read to the device again;
// a register that may change by itself is always read from the device.
TEST(Kernel, RepeatedReadsOfASteadyRegisterAskTheDeviceOnce) {
    platform::VirtualClock clock;
    RegisterHardware hw;
    Kernel kernel(clock, hw);
    int id = 0;
    ASSERT_EQ(kernel.loadDriver(&EchoEntry, "Echo", id), STATUS_SUCCESS);

    kernel.out8(0x400, 0x07);
    const int64_t start = clock.monotonicMs();
    const uint64_t accesses = kernel.portAccesses();
    int sevens = 0;
    for (int i = 0; i < 65535; ++i) sevens += kernel.in8(0x400) == 0x07 ? 1 : 0;
    EXPECT_EQ(sevens, 65535);
    EXPECT_EQ(hw.reads, 1);
    EXPECT_EQ(kernel.portAccesses() - accesses, 65535u);
    EXPECT_EQ(clock.monotonicMs(), start + 65);

    kernel.out8(0x400, 0x09);
    EXPECT_EQ(kernel.in8(0x400), 0x09);
    EXPECT_EQ(hw.reads, 2);

    uint32_t error = 0;
    auto handle = kernel.open("\\\\.\\Echo", error);
    ASSERT_NE(handle, nullptr);
    hw.reg = 0x05;  // written past the kernel
    uint8_t buffer[4] = {};
    uint32_t returned = 0;
    EXPECT_TRUE(handle->control(1, buffer, sizeof buffer, buffer, sizeof buffer, returned));
    EXPECT_EQ(kernel.in8(0x400), 0x05);
    EXPECT_EQ(hw.reads, 3);

    for (int i = 0; i < 100; ++i) kernel.in8(0x80);
    EXPECT_EQ(hw.reads, 103);
}

TEST(Kernel, DeviceControlCopiesBuffersAndTreatsTimeoutAsSuccess) {
    platform::VirtualClock clock;
    NullHardware hw;
    Kernel kernel(clock, hw);
    int id = 0;
    ASSERT_EQ(kernel.loadDriver(&EchoEntry, "Echo", id), STATUS_SUCCESS);
    uint32_t error = 0;
    EXPECT_EQ(kernel.open("\\\\.\\Nothing", error), nullptr);
    EXPECT_EQ(error, 2u);
    auto handle = kernel.open("\\\\.\\ECHO", error);
    ASSERT_NE(handle, nullptr);
    char in[4] = {'a', 'b', 'c', 'd'};
    char out[8] = {};
    uint32_t returned = 0;
    ASSERT_TRUE(handle->control(1, in, 4, out, 2, returned));
    EXPECT_EQ(returned, 2u);  // never more than the output buffer
    EXPECT_EQ(std::string(out, 2), "ab");
    ASSERT_TRUE(handle->control(2, in, 4, out, 8, returned));
    EXPECT_EQ(returned, 4u);
    // The driver goes; the handle now sees no device.
    kernel.unloadDriver(id);
    EXPECT_FALSE(handle->control(1, in, 4, out, 8, returned));
}

}  // namespace
}  // namespace qmv::test
