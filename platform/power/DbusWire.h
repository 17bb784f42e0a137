// The D-Bus wire format, as much of it as hearing one signal needs: method
// calls to the bus (with at most one string argument) are written, and any
// message is framed and its header read (path, interface, member, sender,
// signature), in either byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qmv::platform::dbus {

enum class MessageType : std::uint8_t { MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };

struct Message {
    MessageType type = MessageType::MethodCall;
    bool noReplyExpected = false;
    std::string path;
    std::string interface;
    std::string member;
    std::string destination;
    std::string sender;
    std::string signature;
    // The body as marshalled, in the message's byte order; starts 8-aligned.
    std::string body;
    bool bigEndian = false;

    // The body of a message whose signature is "b"; nothing otherwise.
    std::optional<bool> boolean() const;
};

// The message in little-endian byte order with the given serial.
std::string marshal(const Message& message, std::uint32_t serial);
// A string as a body of signature "s", little-endian.
std::string stringBody(std::string_view text);

// The length of the first message in `stream` once all of it is there; 0
// while bytes are missing; nothing when the stream holds no message (wrong
// byte-order mark or version, a length beyond the protocol's limit).
std::optional<std::size_t> frameLength(std::string_view stream);
// The header fields and body of one whole message (as framed above);
// nothing when the header does not read.
std::optional<Message> parse(std::string_view frame);

}  // namespace qmv::platform::dbus
