// Machine descriptions from arbitrary text: either a machine or a
// DescriptionError naming the file and the place, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/Machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        qmv::machine::Machine pc(qmv::machine::MachineDescription::parse(text, "fuzz.conf"));
        // Touch the built hardware so the timelines are evaluated too.
        pc.board().ports().read(0xF040);
        pc.board().ports().read(0x296);
        uint32_t word = 0;
        pc.board().memory().readWord(0x4F0, word);
    } catch (const qmv::machine::DescriptionError& error) {
        if (std::string(error.what()).rfind("fuzz.conf:", 0) != 0) __builtin_trap();
    }
    return 0;
}
