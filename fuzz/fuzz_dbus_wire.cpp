// The D-Bus wire client's reading side (platform/power/DbusWire): arbitrary
// bytes as the stream from the bus. Checks (abort on violation): a framed
// length lies within the stream; every message that parses marshals again to
// a frame that parses to the same header fields and body; a boolean body
// reads only under signature "b".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/power/DbusWire.h"

namespace dbus = qmv::platform::dbus;

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_dbus_wire: violated: %s\n", what);
        std::abort();
    }
}

bool sameMessage(const dbus::Message& a, const dbus::Message& b) {
    return a.type == b.type && a.noReplyExpected == b.noReplyExpected && a.path == b.path &&
           a.interface == b.interface && a.member == b.member && a.destination == b.destination &&
           a.sender == b.sender && a.signature == b.signature && a.body == b.body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view stream(reinterpret_cast<const char*>(data), size);
    // Messages one after another, as the watcher reads them off the socket.
    while (!stream.empty()) {
        const auto length = dbus::frameLength(stream);
        if (!length || *length == 0) break;
        check(*length <= stream.size(), "frame within the stream");
        const auto message = dbus::parse(stream.substr(0, *length));
        stream.remove_prefix(*length);
        if (!message) continue;
        if (message->boolean()) check(message->signature == "b", "boolean only under 'b'");
        // Signatures longer than a byte can count never come off the wire.
        const auto again = dbus::parse(dbus::marshal(*message, 7));
        check(again.has_value(), "marshalled message parses");
        check(sameMessage(*message, *again), "marshalled message reads the same");
    }
    return 0;
}
