// The kernel driver of the port-I/O library: while it is loaded, the
// library's port and physical-memory accesses reach the machine; before
// that, ports read 0xFF, writes vanish and memory reads fail.
#pragma once

#include <cstdint>
#include <string>

#include "machine/memory/PhysicalMemory.h"
#include "machine/ports/PortSpace.h"
#include "machine/services/KernelDriver.h"
#include "platform/modules/PortIoBus.h"

namespace qmv::machine {

class PortIoDriver final : public KernelDriver {
  public:
    PortIoDriver(PortSpace& ports, PhysicalMemory& memory);

    // The library carries its driver and puts it in place itself.
    uint32_t load(const std::string&) override {
        loaded_ = true;
        return 0;
    }
    void unload() override { loaded_ = false; }
    bool loaded() const { return loaded_; }

    // The bus handed to the library when it is loaded.
    const QmvPortIoBus* bus() const { return &bus_; }

  private:
    static uint8_t readPort(void* context, uint16_t port);
    static void writePort(void* context, uint16_t port, uint8_t value);
    static int readPhysical(void* context, uint32_t address, uint32_t* value);

    PortSpace& ports_;
    PhysicalMemory& memory_;
    bool loaded_ = false;
    QmvPortIoBus bus_;
};

}  // namespace qmv::machine
