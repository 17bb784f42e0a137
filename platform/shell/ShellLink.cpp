#include "platform/shell/ShellLink.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/files/AtomicFile.h"
#include "platform/text/Utf16.h"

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
void stringData(Writer& w, const std::u16string& units) {
    w.u16(static_cast<uint16_t>(units.size()));
    w.bytes(utf16Bytes(units));
}

std::string linkInfo(const std::u16string& unicodePath) {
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

std::optional<std::string> shellLinkBytes(const ShellLink& link) {
    const auto path = utf8ToUtf16(link.path);
    const auto description = utf8ToUtf16(link.description);
    const auto workingDirectory = utf8ToUtf16(link.workingDirectory);
    const auto arguments = utf8ToUtf16(link.arguments);
    if (!path || !description || !workingDirectory || !arguments) return std::nullopt;
    // Counted strings: a longer one would be cut by its count.
    for (const auto* text : {&*description, &*workingDirectory, &*arguments}) {
        if (text->size() > std::numeric_limits<uint16_t>::max()) return std::nullopt;
    }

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

    w.bytes(linkInfo(*path));
    if (flags & lnk::kHasName) stringData(w, *description);
    if (flags & lnk::kHasWorkingDir) stringData(w, *workingDirectory);
    if (flags & lnk::kHasArguments) stringData(w, *arguments);
    w.u32(0);  // terminal block of the extra data
    return w.data();
}

int saveShellLink(const ShellLink& link, const std::filesystem::path& file) {
    // A link file is replaced where it lies, never through a symbolic link.
    const auto bytes = shellLinkBytes(link);
    if (!bytes) return EILSEQ;
    FileMode mode;
    mode.force = kLinkMode;
    mode.followLink = false;
    return writeFileAtomically(file, *bytes, mode);
}

}  // namespace qmv::platform
