// The kernel stand-in: loads driver images, keeps their device objects and
// symbolic links, delivers I/O request packets to their dispatch routines
// and answers the routines of Wdm.h. Time follows the platform clock: every
// port access costs a microsecond of bus time, delays sleep on the clock, and
// a set timer's deferred routine runs as soon as the clock has passed its due
// time, so a 2000 ms timed wait on a virtual clock ends after 2000 virtual
// milliseconds without real waiting.
//
// User mode reaches a device through open("\\.\Name"), which follows the
// symbolic link "\DosDevices\Name" (a DeviceProvider for the program's
// device registry).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/devices/Device.h"
#include "platform/kernel/Wdm.h"

namespace qmv::kernel {

// The hardware under the kernel: I/O ports, PCI configuration space, the
// processor's registers and the parallel port the firmware reported.
class KernelHardware {
  public:
    virtual ~KernelHardware() = default;
    virtual uint8_t readPort8(uint16_t port) = 0;
    virtual void writePort8(uint16_t port, uint8_t value) = 0;
    // 32-bit accesses as four byte cycles, low byte first.
    uint32_t readPort32(uint16_t port);
    void writePort32(uint16_t port, uint32_t value);
    // Configuration space of bus/device/function; an absent function reads all ones.
    virtual uint8_t readConfig8(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) = 0;
    virtual void writeConfig8(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                              uint8_t value) = 0;
    virtual bool functionPresent(uint8_t bus, uint8_t device, uint8_t function) = 0;
    // False when the register does not exist (the read would fault).
    virtual bool readMsr(uint32_t number, uint64_t& value) = 0;
    // The first parallel port's I/O base, none when the board has none.
    virtual std::optional<uint16_t> parallelPortBase() = 0;
    // True when reading the port has no side effect and its value changes
    // only through a port write (never with time): a loop re-reading it can
    // only be ended by a timer.
    virtual bool readIsSteady(uint16_t) { return false; }
};

class Kernel final : public platform::DeviceProvider {
  public:
    // Bus time of one port access.
    static constexpr int64_t kPortAccessNs = 1000;
    static constexpr uint32_t kStallUs = 50;

    Kernel(platform::Clock& clock, KernelHardware& hardware);
    ~Kernel() override;
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // Loads an image linked into the process; returns its status and, on
    // success, an id for unload.
    NTSTATUS loadDriver(ImageEntry entry, const std::string& name, int& id);
    // Loads a driver image file (a shared object exporting kImageEntryExport).
    NTSTATUS loadImage(const std::filesystem::path& file, int& id);
    // Runs the driver's unload routine and forgets the image.
    void unloadDriver(int id);
    bool loaded(int id) const { return drivers_.count(id) != 0; }

    // "\\.\Name" → "\DosDevices\Name" → the device. Each handle sends a
    // create request on open and a close request when destroyed.
    std::unique_ptr<platform::DeviceHandle> open(const std::string& name, uint32_t& error) override;

    platform::Clock& clock() { return clock_; }
    KernelHardware& hardware() { return hardware_; }
    const KernelImports* imports() const { return &imports_; }
    // Port accesses since start: what a transaction costs on the bus.
    uint64_t portAccesses() const { return portAccesses_; }

    // Sends a device control request as the system's I/O manager does:
    // buffered, one system buffer of the larger length, output copied back
    // only on a success status. Returns the completion status.
    NTSTATUS deviceControl(DEVICE_OBJECT* device, uint32_t code, const void* in, uint32_t inLength,
                           void* out, uint32_t outLength, uint32_t& returned);

    // Implementation of the imports (public for the table's thunks).
    struct Device;
    struct Driver;
    NTSTATUS createDevice(DRIVER_OBJECT* driver, ULONG extensionSize, const char* name, ULONG type,
                          DEVICE_OBJECT** device);
    void deleteDevice(DEVICE_OBJECT* device);
    NTSTATUS createLink(const char* link, const char* target);
    NTSTATUS deleteLink(const char* link);
    BOOLEAN setTimer(KTIMER* timer, LARGE_INTEGER due, KDPC* dpc);
    BOOLEAN cancelTimer(KTIMER* timer);
    KIRQL irql() const { return irql_; }
    void delay(int64_t interval100ns);
    void stall(ULONG microseconds);
    uint8_t in8(uint16_t port) { return static_cast<uint8_t>(readPort(port, 1)); }
    void out8(uint16_t port, uint8_t value) { writePort(port, 1, value); }
    uint32_t in32(uint16_t port) { return readPort(port, 4); }
    void out32(uint16_t port, uint32_t value) { writePort(port, 4, value); }
    ULONG getBusData(ULONG bus, ULONG slot, void* buffer, ULONG offset, ULONG length);
    ULONG setBusData(ULONG bus, ULONG slot, const void* buffer, ULONG offset, ULONG length);
    uint64_t readMsr(ULONG number);
    NTSTATUS deviceObjectPointer(const char* name, FILE_OBJECT** file, DEVICE_OBJECT** device);
    IRP* buildRequest(ULONG code, DEVICE_OBJECT* device, void* in, ULONG inLength, void* out,
                      ULONG outLength, BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* iosb);
    NTSTATUS callDriver(DEVICE_OBJECT* device, IRP* irp);
    void dereference(void* object);

    // Runs the deferred routines of timers whose due time has passed.
    void runDueTimers();

  private:
    struct Packet;
    class Handle;

    void busTime(int64_t ns);
    // One port access of 1 or 4 bytes.
    uint32_t readPort(uint16_t port, int width);
    void writePort(uint16_t port, int width, uint32_t value);
    // After a port read: the clock jumps to the next timer when the read
    // repeats one that can only change through a write.
    void afterRead(uint16_t port, int width, uint32_t value, bool isSteady);
    void afterWrite();
    bool steady(uint16_t port, int width);
    Device* deviceByName(const std::string& name);
    Device* deviceOf(DEVICE_OBJECT* object);
    NTSTATUS dispatch(Device& device, Packet& packet);
    // The system's parallel-port driver (ParallelPortDriver.cpp).
    void addParallelPort();

    platform::Clock& clock_;
    KernelHardware& hardware_;
    KernelImports imports_;
    KIRQL irql_ = PASSIVE_LEVEL;
    int64_t nsOwed_ = 0;
    uint64_t portAccesses_ = 0;
    int nextId_ = 1;
    std::map<int, std::unique_ptr<Driver>> drivers_;
    std::vector<std::shared_ptr<Device>> devices_;
    std::map<std::string, std::string> links_;  // lower-case link → device name
    std::set<KTIMER*> timers_;
    // The last port access when it was a read (forgotten at each request,
    // since ports may be written outside the kernel between requests), and
    // whether a timer was set since the last port write.
    struct LastRead {
        uint16_t port;
        int width;
        uint32_t value;
        bool steady;
    };
    std::optional<LastRead> lastRead_;
    bool timerSetSinceWrite_ = false;
    std::vector<std::unique_ptr<Packet>> builtRequests_;
    std::vector<std::unique_ptr<FILE_OBJECT>> files_;
    // The parallel-port driver, part of the system.
    std::unique_ptr<Driver> parport_;
};

}  // namespace qmv::kernel
