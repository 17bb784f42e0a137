// qmv-post NAME: sends the registered window message NAME to every running
// monitor of this user (for example KRC_QMV_DISABLE to pause monitoring).
// Names the monitor does not register are refused: no monitor would act on
// them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "interface/MonitorMessages.h"
#include "platform/ipc/WindowMessages.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty()) {
        std::fprintf(stderr, "usage: qmv-post MESSAGE-NAME\n");
        return 2;
    }
    const std::string name = argv[1];
    const auto& names = qmv::monitor_messages::kPostable;
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        std::fprintf(stderr, "qmv-post: %s is not a registered message; known:", name.c_str());
        for (const auto known : names) {
            std::fprintf(stderr, " %.*s", static_cast<int>(known.size()), known.data());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    const int delivered = qmv::platform::broadcastWindowMessage(name);
    if (delivered == 0) {
        std::fprintf(stderr, "qmv-post: no running monitor received %s\n", name.c_str());
        return 1;
    }
    return 0;
}
