#include "monitor/metrics/MetricsFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/debug/DebugOutput.h"
#include "platform/files/AtomicFile.h"

namespace qmv::monitor {

namespace {

// Readable by the collector, which runs as a user of its own. The file is
// rewritten every cycle and means nothing after a crash: no flushes to disk.
constexpr platform::FileMode kMetricsMode{.force = 0644, .durable = false};

void say(const std::string& text) {
    platform::outputDebugString(text);
    std::fprintf(stderr, "QMV ORVESTA: %s\n", text.c_str());
}

}  // namespace

bool MetricsFile::write(std::string_view text) {
    const int error = platform::writeFileAtomically(path_, text, kMetricsMode);
    if (error == 0) {
        if (failing_) platform::outputDebugString("Metrics file written again: " + path_.string());
        failing_ = false;
        return true;
    }
    if (!failing_) {
        say("Metrics file " + path_.string() + " not written: " + platform::fileErrorText(error) +
            "; trying again every cycle");
    }
    failing_ = true;
    return false;
}

}  // namespace qmv::monitor
