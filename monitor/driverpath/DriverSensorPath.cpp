/*
 * Finds a sensor chip behind the bus driver by its identification bytes and turns its registers
 * into temperatures, fan speeds and voltages. DriverSensorPath::detect() opens the channel, polls
 * for a chip and builds the readers once one is found; the object from readers() looks them up at
 * each read, so it may be handed out earlier. Detection and readings share the channel's one
 * request block and preset its Result before each read.
 */
#include "monitor/driverpath/DriverSensorPath.h"

#include "monitor/hardware/ChipCodes.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

constexpr uint8_t kCandidateAddresses[] = {0x5C, 0x98};
constexpr uint8_t kIdHigh = 0x5A;
constexpr uint8_t kIdLow = 0x5B;
// Preset into Result before each detection read: no identification byte is
// 0xFFFF, so a read that times out (the block comes back as sent) never
// matches.
constexpr uint16_t kNoAnswer = 0xFFFF;
constexpr double kVoltLsb = 0.008;
constexpr uint32_t kFanClock = 1500000;

// False means that the request itself failed; a timeout can still return true, with value equal to
// kNoAnswer.
bool identify(DriverChannel& channel, uint8_t address, uint8_t reg, uint16_t& value) {
    channel.request().Result = kNoAnswer;
    if (!channel.readChipRegister(reg, address)) return false;
    value = channel.request().Result;
    return true;
}

}  // namespace

int detectDriverChip(DriverChannel& channel) {
    for (const uint8_t address : kCandidateAddresses) {
        uint16_t high = 0;
        uint16_t low = 0;
        if (!identify(channel, address, kIdHigh, high)) return chip::kNone;
        if (!identify(channel, address, kIdLow, low)) return chip::kNone;
        // The bytes decide the code, not the address: 0x04 and 0x10 give kDriver0410 at either
        // one. All 16 bits are compared, so kNoAnswer cannot pass for a byte.
        if (high == 0x04 && low == 0x10) return chip::kDriver0410;
        if (high == 0x07 && low == 0x07) return chip::kDriver0707;
        if (high == 0x09 && low == 0x02) return chip::kDriver0902;
    }
    return chip::kNone;
}

int detectDriverChipWithRetry(DriverChannel& channel, platform::Clock& clock) {
    const int64_t began = clock.monotonicMs();
    int code = chip::kNone;
    while (code == chip::kNone) {
        code = detectDriverChip(channel);
        if (code != chip::kNone) break;
        // Checked after a failed pass, so at least one pass always runs. With instant passes and
        // exact sleeps the last one starts at 11000 ms, since 10000 is not over the limit. The
        // clock must advance during sleep(), or the loop would not end.
        if (clock.monotonicMs() - began > kDriverDetectLimitMs) break;
        clock.sleep(kDriverDetectRetryMs);
    }
    return code;
}

// map_ is initialised from chip_, so chip_ must stay declared before it in the class. The channel
// and isa are not owned and must outlive this object.
DriverSensorReaders::DriverSensorReaders(DriverChannel& channel, int chipCode,
                                         IsaMonitorReaders* isa)
    : channel_(channel),
      chipCode_(chipCode),
      chip_(chipCapabilities(chipCode)),
      map_(chip_.registers),
      isa_(isa) {}

// previous must be the member that belongs to reg, as it is both preset and store: with cpu_ at
// 45, a lost answer returns 45 again.
uint32_t DriverSensorReaders::value(uint8_t reg, uint32_t& previous) {
    // A request that fails or times out hands back the block as sent: the
    // reading's own previous value, never another register's.
    channel_.request().Result = static_cast<uint16_t>(previous);
    if (channel_.readChipRegister(reg, chipCode_)) previous = channel_.request().Result;
    return previous;
}

uint32_t DriverSensorReaders::fanRpm(uint8_t high, uint8_t low, uint32_t& previousHigh,
                                     uint32_t& previousLow) {
    const uint32_t h = value(high, previousHigh) & 0xFF;
    const uint32_t l = value(low, previousLow) & 0xFF;
    // Also keeps the divisor at 256 or more, which rules out a division by zero and limits the
    // result to 5859. With h = 3 and l = 232 the count is 1000 and the speed 1500.
    if (h == 0) return 0;
    return kFanClock / (h * 256 + l);
}

// A chip reads the registers its map has; a fan without registers reads 0,
// voltages come from the chip or, on the boards that wire them there, from
// the ISA monitor.
SensorReadings DriverSensorReaders::read(SensorGroup group) {
    SensorReadings r;
    auto temperature = [this](uint8_t reg, uint32_t& previous) {
        return Reading<int32_t>::of(static_cast<int32_t>(value(reg, previous)));
    };
    switch (group) {
        case SensorGroup::Temperatures:
            // Register 0 in the map means that the chip has no such reading; r.local then keeps
            // its default.
            if (map_.local != 0) r.local = temperature(map_.local, local_);
            r.cpu = temperature(map_.cpu, cpu_);
            r.sys = temperature(map_.sys, sys_);
            break;
        case SensorGroup::Fans:
            r.fan1 = Reading<uint32_t>::of(
                map_.fan1High != 0 ? fanRpm(map_.fan1High, map_.fan1Low, fan1High_, fan1Low_) : 0);
            r.fan2 = Reading<uint32_t>::of(
                map_.fan2High != 0 ? fanRpm(map_.fan2High, map_.fan2Low, fan2High_, fan2Low_) : 0);
            break;
        case SensorGroup::Voltages:
            if (!chip_.voltagesFromIsa) {
                // One count is 0.008 V, times 2 here and times 16 for v12: 206 counts give 3.296 V
                // and 94 counts give 12.032 V.
                r.v33 = Reading<float>::of(
                    static_cast<float>(value(map_.volt3_3, v33_) * kVoltLsb * 2));
                r.v12 = Reading<float>::of(
                    static_cast<float>(value(map_.volt12, v12_) * kVoltLsb * 16));
                r.vcore =
                    Reading<float>::of(static_cast<float>(value(map_.vcore, vcore_) * kVoltLsb));
            } else if (isa_ != nullptr) {
                // v5 is set on this branch alone; with isa_ null, no voltage is set at all.
                r.v33 = Reading<float>::of(isa_->voltage(isa::kVolt3_3));
                r.v5 = Reading<float>::of(isa_->voltage(isa::kVolt5));
                r.v12 = Reading<float>::of(isa_->voltage(isa::kVolt12));
                r.vcore = Reading<float>::of(isa_->vcore());
            }
            break;
    }
    return r;
}

bool DriverSensorPath::detect(int& chipCode) {
    const int generation = context_.osGeneration ? context_.osGeneration() : 0;
    const uint8_t bitness = context_.osBitness ? context_.osBitness() : 0x20;
    channel_ = std::make_unique<DriverChannel>(context_.system, generation, bitness);
    if (channel_->open() != 0) {
        platform::outputDebugString(kDriverOpenFailedDebug);
        // A driver that does not open does not end start-up: detect() returns true with this code
        // and builds no readers.
        chipCode = chip::kBankedSmbus;
        return true;
    }
    channel_->selectBus(zendrel::BUS_INTEL_SMBUS);
    channel_->logSmbusBase();
    chipCode = chip::kNone;
    platform::VirtualClock fallback;
    platform::Clock& clock = context_.clock != nullptr ? *context_.clock : fallback;
    chipCode = detectDriverChipWithRetry(*channel_, clock);
    if (chipCode == chip::kNone) {
        if (context_.showNoChipMessage) context_.showNoChipMessage();
        return false;
    }
    IsaMonitorReaders* isa = context_.isaReaders ? context_.isaReaders() : nullptr;
    // The readers keep a reference to *channel_; channel_ is declared before readers_ in the
    // class, so it is destroyed after them.
    readers_ = std::make_unique<DriverSensorReaders>(*channel_, chipCode, isa);
    return true;
}

// The sensor path handed out before detection ran: reads through whatever
// readers detection set up.
class DriverSensorPath::Forwarder final : public SensorPath {
  public:
    // Holds only a reference, so the DriverSensorPath must outlive each path handed out and must
    // not be moved.
    explicit Forwarder(DriverSensorPath& owner) : owner_(owner) {}
    SensorReadings read(SensorGroup group) override {
        return owner_.readers_ ? owner_.readers_->read(group) : SensorReadings{};
    }

  private:
    DriverSensorPath& owner_;
};

std::unique_ptr<SensorPath> DriverSensorPath::readers() {
    return std::make_unique<Forwarder>(*this);
}

}  // namespace qmv::monitor
