/*
 * Turns messages into D-Bus bytes and back. Writer lays values out with the alignment they need,
 * and Reader walks received bytes, returning nothing where they run out; both count offsets from
 * the start of their own buffer. A receiver first asks frameLength() how much of its stream forms
 * a message, then gives parse() exactly those bytes. Output is little-endian, while input follows
 * the message's byte-order mark, which Message keeps so that boolean() can read the body later.
 */
#include "platform/power/DbusWire.h"

#include <vector>

namespace qmv::platform::dbus {

namespace {

constexpr std::uint8_t kProtocolVersion = 1;
constexpr std::uint8_t kNoReplyExpected = 0x1;
// The protocol's limit for a whole message.
constexpr std::size_t kMaxMessage = 128u * 1024 * 1024;
// Byte-order mark, type, flags, version, body length, serial, field array length.
constexpr std::size_t kFixedHeader = 16;

namespace field {
constexpr std::uint8_t Path = 1;
constexpr std::uint8_t Interface = 2;
constexpr std::uint8_t Member = 3;
constexpr std::uint8_t Destination = 6;
constexpr std::uint8_t Sender = 7;
constexpr std::uint8_t Signature = 8;
}  // namespace field

// Rounds up to a multiple of a nonzero alignment: 13 with 8 gives 20 / 8 * 8 = 16, and 16 stays
// 16.
std::size_t aligned(std::size_t at, std::size_t alignment) {
    return (at + alignment - 1) / alignment * alignment;
}

class Writer {
  public:
    void pad(std::size_t alignment) { out_.resize(aligned(out_.size(), alignment), '\0'); }
    void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
    // Shifting fixes little-endian order whatever the host uses: 0x0102 goes out as 02 01 00 00.
    void uint32(std::uint32_t v) {
        pad(4);
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void string(std::string_view s) {
        uint32(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
        byte(0);
    }
    // The length is a single byte here, against four aligned ones in string(), so a signature
    // holds at most 255 characters.
    void signature(std::string_view s) {
        byte(static_cast<std::uint8_t>(s.size()));
        out_.append(s);
        byte(0);
    }
    // One header field: a struct of the code and a variant.
    void field(std::uint8_t code, char type, std::string_view value) {
        // An empty value means an absent field, which parse() leaves as an empty member.
        if (value.empty()) return;
        pad(8);
        byte(code);
        signature(std::string_view(&type, 1));
        if (type == 'g') {
            signature(value);
        } else {
            string(value);
        }
    }
    std::string& bytes() { return out_; }

  private:
    std::string out_;
};

class Reader {
  public:
    Reader(std::string_view data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    // The position may end up beyond the data. A caller that gets false must stop, since text()
    // relies on at_ not exceeding the size.
    bool align(std::size_t alignment) {
        at_ = aligned(at_, alignment);
        return at_ <= data_.size();
    }
    std::optional<std::uint8_t> byte() {
        if (at_ >= data_.size()) return std::nullopt;
        return static_cast<std::uint8_t>(data_[at_++]);
    }
    std::optional<std::uint32_t> uint32() {
        if (!align(4) || data_.size() - at_ < 4) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            // The most significant byte is taken first: 01 00 00 00 reads as 1 in little-endian
            // and as 0x01000000 in big-endian.
            const auto b = static_cast<std::uint8_t>(data_[at_ + (bigEndian_ ? i : 3 - i)]);
            v = (v << 8) | b;
        }
        at_ += 4;
        return v;
    }
    // Text of the given length and its terminating NUL.
    std::optional<std::string> text(std::size_t length) {
        // A length of 3 needs four bytes left, the last of them NUL.
        if (data_.size() - at_ < length + 1 || data_[at_ + length] != '\0') return std::nullopt;
        std::string s(data_.substr(at_, length));
        at_ += length + 1;
        return s;
    }
    std::optional<std::string> string() {
        const auto length = uint32();
        return length ? text(*length) : std::nullopt;
    }
    std::optional<std::string> signature() {
        const auto length = byte();
        return length ? text(*length) : std::nullopt;
    }
    std::size_t at() const { return at_; }

  private:
    std::string_view data_;
    bool bigEndian_;
    std::size_t at_ = 0;
};

std::optional<bool> byteOrder(char mark) {
    if (mark == 'l') return false;
    if (mark == 'B') return true;
    return std::nullopt;
}

// A header field's value into the message; false when it does not read.
bool readField(Reader& in, std::uint8_t code, const std::string& type, Message& m) {
    // A string field with an unknown code is still read, as the position has to reach the next
    // field; its value is dropped.
    if (type == "s" || type == "o") {
        const auto value = in.string();
        if (!value) return false;
        if (code == field::Path) m.path = *value;
        if (code == field::Interface) m.interface = *value;
        if (code == field::Member) m.member = *value;
        if (code == field::Destination) m.destination = *value;
        if (code == field::Sender) m.sender = *value;
        return true;
    }
    if (type == "g") {
        const auto value = in.signature();
        if (value && code == field::Signature) m.signature = *value;
        return value.has_value();
    }
    if (type == "u") return in.uint32().has_value();
    // Fields of other types may come with later versions of the protocol.
    return false;
}

}  // namespace

std::optional<bool> Message::boolean() const {
    if (signature != "b") return std::nullopt;
    Reader in(body, bigEndian);
    // A D-Bus boolean takes 32 bits, and only 0 and 1 are valid. The body began 8-aligned in its
    // message, so reading it from offset 0 keeps the alignment.
    const auto value = in.uint32();
    if (!value || *value > 1) return std::nullopt;
    return *value == 1;
}

std::string marshal(const Message& message, std::uint32_t serial) {
    Writer fields;
    fields.field(field::Path, 'o', message.path);
    fields.field(field::Interface, 's', message.interface);
    fields.field(field::Member, 's', message.member);
    fields.field(field::Destination, 's', message.destination);
    fields.field(field::Sender, 's', message.sender);
    fields.field(field::Signature, 'g', message.signature);
    // The fields were laid out from offset 0; in the message they start at
    // 16, which keeps every 8-byte alignment.
    Writer out;
    // The mark is fixed, so the caller's body must be little-endian too, as stringBody() makes it;
    // message.bigEndian is not consulted.
    out.byte('l');
    out.byte(static_cast<std::uint8_t>(message.type));
    out.byte(message.noReplyExpected ? kNoReplyExpected : 0);
    out.byte(kProtocolVersion);
    out.uint32(static_cast<std::uint32_t>(message.body.size()));
    out.uint32(serial);
    // This length leaves out the padding that follows the last field.
    out.uint32(static_cast<std::uint32_t>(fields.bytes().size()));
    out.bytes().append(fields.bytes());
    // The body starts on a multiple of 8, and the padding is written even when the body is empty.
    out.pad(8);
    out.bytes().append(message.body);
    return out.bytes();
}

std::string stringBody(std::string_view text) {
    Writer out;
    out.string(text);
    return out.bytes();
}

std::optional<std::size_t> frameLength(std::string_view stream) {
    if (stream.empty()) return 0;
    const auto bigEndian = byteOrder(stream[0]);
    if (!bigEndian) return std::nullopt;
    if (stream.size() < kFixedHeader) return 0;
    if (static_cast<std::uint8_t>(stream[3]) != kProtocolVersion) return std::nullopt;
    Reader in(stream.substr(0, kFixedHeader), *bigEndian);
    in.byte(), in.byte(), in.byte(), in.byte();
    // The 16 bytes checked for above make these reads succeed.
    const std::size_t body = *in.uint32();
    in.uint32();
    const std::size_t fields = *in.uint32();
    // Each part is bounded before they are added, so the sum cannot wrap.
    if (body > kMaxMessage || fields > kMaxMessage) return std::nullopt;
    // With 109 bytes of fields and a 4-byte body, 16 + 109 = 125 is rounded up to 128, and the
    // length is 132.
    const std::size_t length = aligned(kFixedHeader + fields, 8) + body;
    if (length > kMaxMessage) return std::nullopt;
    return stream.size() < length ? 0 : length;
}

std::optional<Message> parse(std::string_view frame) {
    const auto length = frameLength(frame);
    // Exactly one whole message is accepted. This also guarantees the fixed header that the
    // unchecked reads below depend on.
    if (!length || *length == 0 || *length != frame.size()) return std::nullopt;
    Message m;
    m.bigEndian = *byteOrder(frame[0]);
    const auto type = static_cast<std::uint8_t>(frame[1]);
    if (type < 1 || type > 4) return std::nullopt;
    m.type = static_cast<MessageType>(type);
    m.noReplyExpected = (static_cast<std::uint8_t>(frame[2]) & kNoReplyExpected) != 0;
    Reader header(frame, m.bigEndian);
    for (int i = 0; i < 4; ++i) header.byte();
    const std::size_t bodyLength = *header.uint32();
    header.uint32();
    const std::size_t fieldsEnd = kFixedHeader + *header.uint32();
    // Offsets count from the message's start, so the fields are read in place.
    Reader in(frame.substr(0, fieldsEnd), m.bigEndian);
    // This reader's view ends with the fields, so no field's string can reach into the body.
    for (int i = 0; i < 4; ++i) in.byte();
    in.uint32(), in.uint32(), in.uint32();
    // Padding after the last field ends the loop: with fields up to offset 125, align(8) moves to
    // 128 and returns false.
    while (in.align(8) && in.at() < fieldsEnd) {
        const auto code = in.byte();
        const auto type = in.signature();
        if (!code || !type || !readField(in, *code, *type, m)) return std::nullopt;
    }
    // Counting from the end skips the padding before the body.
    m.body = std::string(frame.substr(frame.size() - bodyLength));
    return m;
}

}  // namespace qmv::platform::dbus
