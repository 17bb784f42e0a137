/*
 * Connects the register file to the slave engine, so that a port write and the bus work it causes
 * finish in one call. The registers say which step is due, the engine runs it, and the outcome
 * goes back to the registers, which turn it into status bits and data. Port reads don't come
 * through here and cause no bus traffic.
 */
#include "machine/smbus/IchSmbusHost.h"

#include "machine/description/MachineDescription.h"

namespace qmv::machine {

using namespace ich_smbus;

IchHostOptions IchSmbusHost::options(const DescriptionSection& s, uint8_t defaultBusyPolls) {
    IchHostOptions o;
    o.busyPolls = static_cast<uint8_t>(s.integer("busy-polls", defaultBusyPolls, 0, 100));
    o.stuckBusy = s.boolean("stuck-busy", false);
    o.echoMismatch = s.boolean("echo-mismatch", false);
    return o;
}

void IchSmbusHost::writePort(uint16_t port, uint8_t value) {
    IchBusStep step;
    // False means the register file dealt with the write alone and step holds nothing to run.
    if (!registers_.write(static_cast<uint8_t>(port - base_), value, step)) return;
    switch (step.kind) {
        case IchBusStep::Kind::Start:
            start(step);
            break;
        case IchBusStep::Kind::NextBlockByte: {
            // Starting from the current block data means that a read which delivers nothing
            // repeats the old byte.
            uint8_t byte = registers_.read(kBlockData);
            engine_.readByte(step.address, step.command, byte);
            registers_.blockByteRead(byte);
            break;
        }
        case IchBusStep::Kind::BlockByteOut:
            registers_.blockByteSent(
                engine_.writeByte(step.address, step.command, static_cast<uint8_t>(step.data)));
            break;
    }
}

void IchSmbusHost::start(const IchBusStep& step) {
    uint16_t data = step.data;
    bool ok = false;
    switch (step.protocol) {
        case kProtocolByteData: {
            // A byte transfer uses data 0, the low half of the word; complete() stores the result
            // back if the address has the read bit.
            auto byte = static_cast<uint8_t>(data);
            ok = engine_.byteData(step.address, step.command, byte);
            data = byte;
            break;
        }
        case kProtocolWordData:
            ok = engine_.wordData(step.address, step.command, data);
            break;
        case kProtocolBlock:
            // An absent slave falls through to complete() and ends as a device error.
            if (!engine_.present(step.address)) break;
            if ((step.address & 1) != 0) {
                uint8_t first = registers_.read(kBlockData);
                engine_.readByte(step.address, step.command, first);
                registers_.blockOpened(true, first);
            } else {
                registers_.blockOpened(false, 0);
            }
            // An opened block isn't finished yet, so it must not reach complete().
            return;
        default:
            break;  // other protocols end as a device error
    }
    registers_.complete(ok, data);
}

}  // namespace qmv::machine
