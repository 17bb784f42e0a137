/*
 * Answers questions about the user and the computer from the C library, the environment and /proc.
 * The separators depend on the process locale, so each of those methods first adopts the user's
 * settings; the date and time ones then pass the locale's format to separatorOf. stateHome asks
 * the virtual environment(), so a derived class that overrides variables moves that folder too. A
 * fact that cannot be had comes back empty or as a fallback.
 */
#include "platform/system/Host.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>

#include "BuildSettings.h"

namespace qmv::platform {

namespace {

constexpr size_t kComputerNameMax = 15;

// The user's locale categories, read once from the environment.
void adoptUserLocale() {
    // A program starts in the "C" locale, so without these calls the user's own formats would not
    // be seen. The static's initialiser runs once even when several threads call; the other locale
    // categories stay as they are.
    static const bool adopted = [] {
        std::setlocale(LC_NUMERIC, "");
        std::setlocale(LC_TIME, "");
        return true;
    }();
    (void)adopted;
}

}  // namespace

std::string separatorOf(const char* format, const char* fallback) {
    if (format == nullptr) return fallback;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p == '%') {
            // Steps over the conversion letter as well, so "%d.%m.%Y" gives "."; a lone '%' at the
            // end is not stepped over, which would carry p past the terminator.
            if (p[1] != '\0') ++p;
            continue;
        }
        const auto c = static_cast<unsigned char>(*p);
        // A separator that is not one ASCII character (the Japanese and Korean
        // formats put words between the fields) would be cut in half.
        if (c >= 0x80) return fallback;
        if (std::isalnum(c) == 0 && c != ' ') return std::string(1, *p);
    }
    return fallback;
}

std::optional<std::string> Host::environment(const std::string& name) const {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    // Reached only when APPDATA itself is unset; an empty XDG_CONFIG_HOME or HOME counts as unset
    // here.
    if (name == "APPDATA") {
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
            return std::string(xdg);
        }
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
            return std::string(home) + "/.config";
        }
    }
    return std::nullopt;
}

std::filesystem::path Host::stateHome() const {
    // A relative XDG path is invalid and ignored, as the base-directory rules say.
    if (const auto state = environment("XDG_STATE_HOME");
        state && !state->empty() && state->front() == '/') {
        return *state;
    }
    if (const auto home = environment("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "state";
    }
    return {};
}

std::string Host::decimalSeparator() const {
    adoptUserLocale();
    const lconv* conv = std::localeconv();
    return conv != nullptr && conv->decimal_point != nullptr ? conv->decimal_point : "";
}

std::string Host::dateSeparator() const {
    adoptUserLocale();
    return separatorOf(nl_langinfo(D_FMT), "/");
}

std::string Host::timeSeparator() const {
    adoptUserLocale();
    return separatorOf(nl_langinfo(T_FMT), ":");
}

std::string Host::computerName() const {
    char name[256] = {};
    // The last byte of the zeroed buffer is held back, so a name cut short still ends in a null.
    if (gethostname(name, sizeof name - 1) != 0) return "";
    std::string result(name);
    // The domain goes first, then the length is cut: "media-station-07.example" becomes
    // "MEDIA-STATION-0".
    if (auto dot = result.find('.'); dot != std::string::npos) result.resize(dot);
    if (result.size() > kComputerNameMax) result.resize(kComputerNameMax);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

std::filesystem::path Host::programPath() const {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::optional<FileVersion> Host::fileVersion() const {
    return FileVersion{build::VersionMajor, build::VersionMinor, build::VersionRelease,
                       build::VersionBuild};
}

Host& realHost() {
    static Host host;
    return host;
}

}  // namespace qmv::platform
