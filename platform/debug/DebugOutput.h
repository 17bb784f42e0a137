// The debugger output channel: diagnostics only, never shown to users.
// Written to standard error when QMV_DEBUG is set, otherwise discarded;
// tests can capture it. Safe from any thread; a sink runs one line at a time.
#pragma once

#include <functional>
#include <string_view>

namespace qmv::platform {

void outputDebugString(std::string_view text);
// Replaces the sink (null restores the default); returns the previous one.
using DebugSink = std::function<void(std::string_view)>;
DebugSink setDebugSink(DebugSink sink);

}  // namespace qmv::platform
