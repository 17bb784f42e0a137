#include "monitor/settings/SettingsFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "BuildSettings.h"
#include "monitor/settings/Wcdescomp.h"
#include "platform/Exception.h"
#include "platform/ini/IniDocument.h"
#include "platform/ini/IniFile.h"
#include "platform/system/SiteSettings.h"
#include "platform/text/Convert.h"

namespace qmv::monitor {

namespace {

namespace fs = std::filesystem;
namespace section = settings_section;
using platform::IniDocument;

constexpr const char* kAppDataVariable = "APPDATA";
constexpr const char* kIniExtension = ".ini";
// The program file's name, for when the running file cannot be found.
constexpr const char* kProgramBaseName = "QMV ORVESTA";

std::string baseNameOf(const fs::path& program) {
    const std::string stem = program.stem().string();
    return stem.empty() ? kProgramBaseName : stem;
}

// APPDATA + "/" + base name + "/". Our host already answers APPDATA with the
// XDG config home (or ~/.config); with neither, the empty value puts the
// folder at the file-system root, as a missing APPDATA puts it at the root of
// the current drive on Windows.
void locate(AppSettings& settings, const platform::Host& host, const fs::path& program) {
    const std::string base = baseNameOf(program);
    settings.SettingsFolder = host.environment(kAppDataVariable).value_or("") + "/" + base + "/";
    settings.SettingsFile = settings.SettingsFolder + base + kIniExtension;
    settings.LocaleDecimal = host.decimalSeparator();
}

// The user's first start: the machine-wide default file (beside the program,
// or the site's for the installed package) becomes the user's file. Every failure is ignored:
// without a copy the defaults apply and the first write creates the file (or reports why not).
void createFromDefaultFile(const AppSettings& settings, const fs::path& program) {
    std::error_code error;
    if (fs::exists(settings.SettingsFile, error)) return;
    fs::create_directories(settings.SettingsFolder, error);
    if (program.empty()) return;
    const fs::path defaultFile =
        platform::defaultSettingsFile(program.parent_path(), baseNameOf(program) + kIniExtension);
    if (fs::copy_file(defaultFile, settings.SettingsFile, error)) {
        // The file is going to hold the user's mail account: keep it as
        // private as the files the INI class creates.
        fs::permissions(settings.SettingsFile, fs::perms::owner_read | fs::perms::owner_write,
                        error);
    }
}

// Reads with the INI class's rules: a missing value or one that is not an
// integer gives the default; any non-zero integer is true.
std::int32_t readValue(const IniDocument& document, const char* sectionName, const char* key,
                       std::int32_t defaultValue) {
    const auto value = document.get(sectionName, key);
    return value ? platform::strToIntDef(*value, defaultValue) : defaultValue;
}

bool readValue(const IniDocument& document, const char* sectionName, const char* key,
               bool defaultValue) {
    return readValue(document, sectionName, key, std::int32_t{defaultValue ? 1 : 0}) != 0;
}

std::string readValue(const IniDocument& document, const char* sectionName, const char* key,
                      const std::string& defaultValue) {
    return document.get(sectionName, key).value_or(defaultValue);
}

std::string textOf(std::int32_t value) {
    return std::to_string(value);
}
std::string textOf(bool value) {
    return value ? "1" : "0";
}
const std::string& textOf(const std::string& value) {
    return value;
}

void readPlainKeys(const IniDocument& document, AppSettings& settings,
                   const AppSettings& defaults) {
    for (const PlainKey& entry : plainKeys()) {
        std::visit(
            [&](auto field) {
                settings.*field = readValue(document, entry.section, entry.key, defaults.*field);
            },
            entry.field);
    }
}

void replaceFirst(std::string& text, char separator, const std::string& replacement) {
    if (const auto pos = text.find(separator); pos != std::string::npos) {
        text.replace(pos, 1, replacement);
    }
}

// A file may hold either separator (written under another locale); the
// values are kept with the user's. Without a locale separator they are left
// as they are, since dropping the separator would scale the threshold.
void adoptLocaleDecimal(AppSettings& settings) {
    if (settings.LocaleDecimal.empty()) return;
    for (auto field : voltageFields()) replaceFirst(settings.*field, '.', settings.LocaleDecimal);
    for (auto field : voltageFields()) replaceFirst(settings.*field, ',', settings.LocaleDecimal);
}

// An empty text is stored as an empty value, not as the cipher of nothing.
std::string encrypt(TWCDESComp& cipher, const std::string& text) {
    return text.empty() ? std::string() : cipher.EncryStrHex(text, build::CipherKey);
}

}  // namespace

bool keptWholeEncrypted(const std::string& text) {
    TWCDESComp cipher;
    return encrypt(cipher, text).size() <= IniDocument::kMaxValueLength;
}

namespace {

// [Email] values still to be written, in order.
using PendingWrites = std::vector<std::pair<std::string, std::string>>;

void writePending(const std::string& file, PendingWrites& pending) {
    if (pending.empty()) return;
    platform::IniFile(file).writeStrings(section::Email, pending);
    pending.clear();
}

// A missing key is written with its default so that the file always carries
// the whole [Email] set. The missing keys up to the next value to decrypt
// are written together, so that a first start rewrites the file once rather
// than once a key, and a write that fails still fails before a later value
// is looked at.
void readEncryptedKeys(const IniDocument& document, AppSettings& settings,
                       const AppSettings& defaults) {
    TWCDESComp cipher;
    PendingWrites pending;
    for (const EncryptedKey& entry : encryptedKeys()) {
        std::string& field = settings.*entry.field;
        const std::string& defaultValue = defaults.*entry.field;
        const auto value = document.get(section::Email, entry.key);
        if (!value) {
            field = defaultValue;
            pending.emplace_back(entry.key, encrypt(cipher, defaultValue));
        } else if (value->empty()) {
            field = entry.emptyValueMeansDefault ? defaultValue : std::string();
        } else {
            writePending(settings.SettingsFile, pending);
            field = cipher.DecryStrHex(*value, build::CipherKey);
        }
    }
    writePending(settings.SettingsFile, pending);
}

bool isWrittenByDialog(KeyWriter writer, bool fiveVoltSensor) {
    return writer == KeyWriter::Dialog || (writer == KeyWriter::DialogFiveVolt && fiveVoltSensor);
}

}  // namespace

void LoadSettings(AppSettings& settings, const platform::Host& host) {
    const AppSettings defaults;
    const fs::path program = host.programPath();
    locate(settings, host, program);
    createFromDefaultFile(settings, program);

    const IniDocument document = IniDocument::load(settings.SettingsFile);
    readPlainKeys(document, settings, defaults);
    adoptLocaleDecimal(settings);
    readEncryptedKeys(document, settings, defaults);
}

void SaveSettings(const AppSettings& settings, int chipCode) {
    const bool fiveVoltSensor = hasFiveVoltSensor(chipCode);
    TWCDESComp cipher;
    try {
        IniDocument document = IniDocument::loadForUpdate(settings.SettingsFile);
        for (const PlainKey& entry : plainKeys()) {
            if (!isWrittenByDialog(entry.writer, fiveVoltSensor)) continue;
            std::visit(
                [&](auto field) {
                    document.set(entry.section, entry.key, textOf(settings.*field));
                },
                entry.field);
        }
        for (const EncryptedKey& entry : encryptedKeys()) {
            if (!entry.writtenByDialog) continue;
            document.set(section::Email, entry.key, encrypt(cipher, settings.*entry.field));
        }
        document.save(settings.SettingsFile);
    } catch (const platform::IniFileError&) {
        // A value the file cannot hold is a failed write like any other.
        throw platform::IniFileError("Unable to write to " + settings.SettingsFile);
    }
}

void WriteStayOnTop(const AppSettings& settings, bool stayOnTop) {
    platform::IniFile(settings.SettingsFile).writeBool(section::Monitor, kStayOnTopKey, stayOnTop);
}

void WritePassword(AppSettings& settings, const std::string& newPassword) {
    settings.StoredPassword = newPassword;
    TWCDESComp cipher;
    platform::IniFile(settings.SettingsFile)
        .writeString(section::Email, kPasswordKey, encrypt(cipher, newPassword));
}

}  // namespace qmv::monitor
