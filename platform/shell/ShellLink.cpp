#include "platform/shell/ShellLink.h"

#include <array>
#include <cstdint>

#include "platform/files/AtomicFile.h"

namespace qmv::platform {

namespace {

// The link file's layout.
namespace lnk {
inline constexpr uint32_t kHeaderSize = 0x4C;
inline constexpr std::array<uint8_t, 16> kLinkClsid = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Link flags.
inline constexpr uint32_t kHasLinkInfo = 0x02;
inline constexpr uint32_t kHasName = 0x04;
inline constexpr uint32_t kHasWorkingDir = 0x10;
inline constexpr uint32_t kHasArguments = 0x20;
inline constexpr uint32_t kIsUnicode = 0x80;
// Link information block: a header with the Unicode offsets, one volume.
inline constexpr uint32_t kLinkInfoHeaderSize = 0x24;
inline constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
inline constexpr uint32_t kVolumeIdHeaderSize = 0x10;
inline constexpr uint32_t kDriveFixed = 3;
}  // namespace lnk

constexpr mode_t kLinkMode = 0644;

class Writer {
  public:
    void u16(uint16_t v) {
        for (int i = 0; i < 2; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void bytes(const std::string& b) { out_ += b; }
    std::string& data() { return out_; }

  private:
    std::string out_;
};

// UTF-8 to UTF-16 code units; a byte that starts no valid sequence becomes
// U+FFFD.
std::u16string utf16(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1F)
                      : extra == 2 ? (b & 0x0F)
                                   : (b & 0x07);
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid || cp > 0x10FFFF) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// The ANSI form of a path: characters outside ASCII become '?'.
std::string ansi(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string utf16Bytes(const std::u16string& text) {
    Writer w;
    for (char16_t c : text) w.u16(c);
    return w.data();
}

// A counted Unicode string of the string-data section.
void stringData(Writer& w, const std::string& text) {
    const std::u16string units = utf16(text);
    w.u16(static_cast<uint16_t>(units.size()));
    w.bytes(utf16Bytes(units));
}

std::string linkInfo(const std::string& path) {
    const std::u16string unicodePath = utf16(path);
    const std::string volume = [] {
        Writer v;
        v.u32(lnk::kVolumeIdHeaderSize + 1);
        v.u32(lnk::kDriveFixed);
        v.u32(0);  // drive serial number
        v.u32(lnk::kVolumeIdHeaderSize);
        v.bytes(std::string(1, '\0'));  // empty volume label
        return v.data();
    }();
    const std::string localPath = ansi(unicodePath) + '\0';
    const std::string suffix(1, '\0');
    const std::string localPathUnicode = utf16Bytes(unicodePath) + std::string(2, '\0');
    const std::string suffixUnicode(2, '\0');

    const uint32_t volumeAt = lnk::kLinkInfoHeaderSize;
    const auto localAt = static_cast<uint32_t>(volumeAt + volume.size());
    const auto suffixAt = static_cast<uint32_t>(localAt + localPath.size());
    const auto localUnicodeAt = static_cast<uint32_t>(suffixAt + suffix.size());
    const auto suffixUnicodeAt = static_cast<uint32_t>(localUnicodeAt + localPathUnicode.size());
    const auto size = static_cast<uint32_t>(suffixUnicodeAt + suffixUnicode.size());

    Writer w;
    w.u32(size);
    w.u32(lnk::kLinkInfoHeaderSize);
    w.u32(lnk::kVolumeIdAndLocalBasePath);
    w.u32(volumeAt);
    w.u32(localAt);
    w.u32(0);  // no network location
    w.u32(suffixAt);
    w.u32(localUnicodeAt);
    w.u32(suffixUnicodeAt);
    w.bytes(volume);
    w.bytes(localPath);
    w.bytes(suffix);
    w.bytes(localPathUnicode);
    w.bytes(suffixUnicode);
    return w.data();
}

}  // namespace

std::string shellLinkBytes(const ShellLink& link) {
    uint32_t flags = lnk::kHasLinkInfo | lnk::kIsUnicode;
    if (!link.description.empty()) flags |= lnk::kHasName;
    if (!link.workingDirectory.empty()) flags |= lnk::kHasWorkingDir;
    if (!link.arguments.empty()) flags |= lnk::kHasArguments;

    Writer w;
    w.u32(lnk::kHeaderSize);
    for (uint8_t b : lnk::kLinkClsid) w.bytes(std::string(1, static_cast<char>(b)));
    w.u32(flags);
    w.u32(0);  // file attributes of the target: not known
    w.u64(0);  // creation, access and write times: not known
    w.u64(0);
    w.u64(0);
    w.u32(0);  // target size
    w.u32(0);  // icon index
    w.u32(static_cast<uint32_t>(link.showCommand));
    w.u16(0);  // hot key
    w.u16(0);  // reserved
    w.u32(0);
    w.u32(0);

    w.bytes(linkInfo(link.path));
    if (flags & lnk::kHasName) stringData(w, link.description);
    if (flags & lnk::kHasWorkingDir) stringData(w, link.workingDirectory);
    if (flags & lnk::kHasArguments) stringData(w, link.arguments);
    w.u32(0);  // terminal block of the extra data
    return w.data();
}

int saveShellLink(const ShellLink& link, const std::filesystem::path& file) {
    // A link file is replaced where it lies, never through a symbolic link.
    FileMode mode;
    mode.force = kLinkMode;
    mode.followLink = false;
    return writeFileAtomically(file, shellLinkBytes(link), mode);
}

}  // namespace qmv::platform
