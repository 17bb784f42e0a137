// The settings layer above the INI reader (monitor/settings/SettingsFile):
// arbitrary bytes as the user's settings file. The start-up's load either
// reads it or ends with the platform's error (a bad cipher text, a text form
// it cannot read, a failed write); never a crash. What loads saves; after
// one round of saving and loading, another changes nothing (the first may:
// an encrypted value that decrypts to nothing is saved empty, which reads as
// the default).
//
// Values with quotation marks or a lone CR are left out of the round trip:
// reading takes one pair of quotes off a value (as the profile functions
// do), and the writer refuses a line break in a value.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "monitor/settings/AppSettings.h"
#include "monitor/settings/SettingsFile.h"
#include "platform/Exception.h"
#include "platform/system/Host.h"

namespace fs = std::filesystem;

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_settings_file: violated: %s\n", what);
        std::abort();
    }
}

// A user whose APPDATA is a private folder (in memory where the system has
// /dev/shm, so that the saves' flushes cost nothing).
class FuzzHost : public qmv::platform::Host {
  public:
    FuzzHost() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (base / "qmv-fuzz-settings-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        folder_ = name;
        // Made once: the inputs only rewrite the file.
        fs::create_directories(settingsFile().parent_path());
    }
    std::optional<std::string> environment(const std::string& name) const override {
        if (name == "APPDATA") return folder_.string();
        return std::nullopt;
    }
    std::string decimalSeparator() const override { return "."; }
    fs::path programPath() const override { return folder_ / "program" / "QMV ORVESTA"; }
    fs::path settingsFile() const { return folder_ / "QMV ORVESTA" / "QMV ORVESTA.ini"; }

  private:
    fs::path folder_;
};

bool roundTrips(std::string_view text) {
    if (text.find_first_of("\"'") != text.npos) return false;
    for (std::size_t at = text.find('\r'); at != text.npos; at = text.find('\r', at + 1)) {
        if (at + 1 >= text.size() || text[at + 1] != '\n') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzHost host;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(host.settingsFile(), std::ios::binary | std::ios::trunc) << text;

    qmv::monitor::AppSettings settings;
    try {
        qmv::monitor::LoadSettings(settings, host);
    } catch (const qmv::platform::Exception&) {
        return 0;
    }
    if (!roundTrips(text)) return 0;
    qmv::monitor::AppSettings rounds[2];
    for (auto& round : rounds) {
        qmv::monitor::SaveSettings(settings, 0x97);
        qmv::monitor::LoadSettings(round, host);
        settings = round;
    }
    check(rounds[1] == rounds[0], "a second round of saving and loading changes nothing");
    return 0;
}
