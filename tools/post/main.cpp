// qmv-post NAME: sends the registered window message NAME to every running
// monitor of this user (for example KRC_QMV_DISABLE to pause monitoring).
// Names the monitor does not register are refused: no monitor would act on
// them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "interface/MonitorMessages.h"
#include "platform/ipc/WindowMessages.h"
#include "platform/start/ProgramStart.h"

namespace {

using namespace qmv;

constexpr const char kProgramName[] = "qmv-post";

bool isPostable(const std::string& name) {
    const auto& names = monitor_messages::kPostable;
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string postableNames() {
    std::string list;
    for (const auto known : monitor_messages::kPostable) list.append(" ").append(known);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty()) {
        std::fprintf(stderr, "usage: qmv-post MESSAGE-NAME\n");
        return platform::kExitBadUsage;
    }
    const std::string name = argv[1];
    if (!isPostable(name)) {
        platform::printProgramMessage(
            kProgramName, name + " is not a registered message; known:" + postableNames());
        return platform::kExitBadUsage;
    }
    if (platform::broadcastWindowMessage(name) == 0) {
        platform::printProgramMessage(kProgramName, "no running monitor received " + name);
        return platform::kExitFailed;
    }
    return 0;
}
