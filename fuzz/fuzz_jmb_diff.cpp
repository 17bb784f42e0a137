// Fuzzes the status diff: two controller records made from arbitrary bytes
// (old and new), an event kind and a detail byte. The list must stay within
// its twenty entries, every event must carry the controller index, and the
// one-shot save flag must be set again when the diff ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "jmb39x/JmbDiff.h"

using namespace qmv::jmb39x;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kRecord = sizeof(JmbControllerRecord);
    if (size < 4) return 0;
    const uint8_t kind = data[0] % 7;
    const uint8_t detail = data[1];
    const int controller = data[2] % 4;
    bool saveFlag = (data[3] & 1) != 0;
    uint8_t saved = data[3] >> 1;
    data += 4;
    size -= 4;
    JmbControllerRecord O{}, N{};
    std::memcpy(&O, data, std::min(size, kRecord));
    if (size > kRecord) std::memcpy(&N, data + kRecord, std::min(size - kRecord, kRecord));

    JmbEventList events;
    const int count = diffJmbRecords(O, N, controller, kind, detail, {saveFlag, saved}, events);
    if (count < 0 || count > kJmbMaxEvents || !saveFlag) std::abort();
    for (int i = 0; i < count; ++i) {
        if (events[i].controller != controller || events[i].code < 3 || events[i].code > 20)
            std::abort();
    }
    for (int i = count; i < kJmbMaxEvents; ++i) {
        if (events[i].code != 0) std::abort();
    }
    return 0;
}
