/*
 * Hands each debug line to the current sink, or to standard error when none is set, with one mutex
 * guarding both printing and replacement.
 */
#include "platform/debug/DebugOutput.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/system/RunEnvironment.h"

namespace qmv::platform {

namespace {

DebugSink& sink() {
    static DebugSink current;
    return current;
}

// The mail thread writes here too: one line at a time.
std::mutex& sinkLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The lock is held while the sink runs, so a sink that calls back into this function or
// setDebugSink would block itself.
void outputDebugString(std::string_view text) {
    const std::lock_guard guard(sinkLock());
    if (sink()) {
        sink()(text);
        return;
    }
    static const bool enabled = runvar::debugOutput();
    if (enabled) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

DebugSink setDebugSink(DebugSink newSink) {
    const std::lock_guard guard(sinkLock());
    DebugSink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

}  // namespace qmv::platform
