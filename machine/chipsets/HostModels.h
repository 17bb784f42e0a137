// Register-level models of the chipset SMBus hosts, one class per register
// family. Each claims its register window at its base and runs transfers on
// its SMBus through a SlaveEngine. What each does for an absent slave
// follows its hardware: the ICH-style host raises its device-error bit but
// never its interrupt bit; the NVIDIA host reports an error code; the SiS,
// ALi and AMD hosts leave their completion bits down.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "machine/chipsets/SlaveEngine.h"
#include "machine/ports/PortDevice.h"

namespace qmv::machine {

// ICH-style registers (also VIA and ATI): +0 status, +2 control, +3 command,
// +4 address, +5 data 0 / count, +6 data 1, +7 block data.
class IchHostModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 16;
    IchHostModel(uint16_t base, SmbusBus& bus) : base_(base), engine_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    void start(uint8_t control);
    void nextBlockByte();

    uint16_t base_;
    SlaveEngine engine_;
    uint8_t status_ = 0;
    uint8_t control_ = 0;
    uint8_t command_ = 0;
    uint8_t address_ = 0;
    uint8_t data0_ = 0;
    uint8_t data1_ = 0;
    uint8_t blockData_ = 0;
    // A running block transfer.
    bool blockRead_ = false;
    bool blockWrite_ = false;
    uint8_t blockIndex_ = 0;
};

// SCH-style: +0 control, +1 status, +2 clock, +4 address, +5 command,
// +6 data 0 / count, +7 data 1, +0x20.. a 32-byte block buffer.
class SchHostModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x40;
    SchHostModel(uint16_t base, SmbusBus& bus) : base_(base), engine_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    void start();

    uint16_t base_;
    SlaveEngine engine_;
    uint8_t control_ = 0;
    uint8_t status_ = 0;
    std::array<uint8_t, 8> regs_{};
    std::array<uint8_t, 32> block_{};
    bool blockWrite_ = false;
};

// NVIDIA: +0 protocol, +1 status, +2 address, +3 command, +4/+5 data.
class NvidiaHostModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x40;
    // hangs: the host never reports completion (a wedged controller).
    NvidiaHostModel(uint16_t base, SmbusBus& bus, bool hangs)
        : base_(base), engine_(bus), hangs_(hangs) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    uint16_t base_;
    SlaveEngine engine_;
    bool hangs_;
    std::array<uint8_t, kSpan> regs_{};
};

// SiS: +0 status, +2 busy, +3 control, +4 address, +5 command, +8/+9 data,
// or (0x0968) one data port at +0x10 taking low then high byte.
class SisHostModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 0x20;
    SisHostModel(uint16_t base, SmbusBus& bus, bool dataPort)
        : base_(base), engine_(bus), dataPort_(dataPort) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    // The data byte a port offset reaches, or null.
    uint8_t* dataRegister(uint16_t off);

    uint16_t base_;
    SlaveEngine engine_;
    bool dataPort_;
    uint8_t status_ = 0;
    std::array<uint8_t, kSpan> regs_{};
    std::array<uint8_t, 2> data_{};
    uint8_t portIndex_ = 0;
};

// ALi: +0 status (0x80 ready), +1 last-byte, +2 control, +3 command or block
// address, +4 address, +5 data 0 / count, +6 data 1, +7 block data / command.
class AliHostModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 16;
    AliHostModel(uint16_t base, SmbusBus& bus) : base_(base), engine_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    void start(uint8_t control);

    uint16_t base_;
    SlaveEngine engine_;
    uint8_t status_ = kReady;
    std::array<uint8_t, kSpan> regs_{};
    bool blockRead_ = false;
    bool blockWrite_ = false;
    uint8_t blockCommand_ = 0;
    uint8_t blockIndex_ = 0;
    static constexpr uint8_t kReady = 0x80;
    static constexpr uint8_t kDeviceError = 0x20;
};

// AMD companion chip, a byte-level two-wire controller: +0 data, +1 status,
// +3 control (bit 0 start, bit 1 stop).
class AmdHostModel final : public PortDevice {
  public:
    static constexpr uint32_t kSpan = 8;
    AmdHostModel(uint16_t base, SmbusBus& bus) : base_(base), engine_(bus) {}
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    enum class Phase { Idle, Address, Command, Writing, Reading };
    uint16_t base_;
    SlaveEngine engine_;
    Phase phase_ = Phase::Idle;
    uint8_t status_ = 0;
    uint8_t control_ = 0;
    uint8_t address_ = 0;
    uint8_t command_ = 0;
    uint8_t index_ = 0;
    bool haveCommand_ = false;
};

}  // namespace qmv::machine
