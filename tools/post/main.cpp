// qmv-post NAME: sends the registered window message NAME to every running
// monitor of this user (for example KRC_QMV_DISABLE to pause monitoring).
#include <cstdio>
#include <string>

#include "platform/ipc/WindowMessages.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty()) {
        std::fprintf(stderr, "usage: qmv-post MESSAGE-NAME\n");
        return 2;
    }
    const int delivered = qmv::platform::broadcastWindowMessage(argv[1]);
    if (delivered == 0) {
        std::fprintf(stderr, "qmv-post: no running monitor received %s\n", argv[1]);
        return 1;
    }
    return 0;
}
