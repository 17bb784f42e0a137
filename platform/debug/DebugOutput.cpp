#include "platform/debug/DebugOutput.h"

#include <cstdio>
#include <string>

#include "platform/system/RunEnvironment.h"

namespace qmv::platform {

namespace {

DebugSink& sink() {
    static DebugSink current;
    return current;
}

}  // namespace

void outputDebugString(std::string_view text) {
    if (sink()) {
        sink()(text);
        return;
    }
    static const bool enabled = runvar::debugOutput();
    if (enabled) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

DebugSink setDebugSink(DebugSink newSink) {
    DebugSink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

}  // namespace qmv::platform
