/*
 * Walks a folder of language files and collects one message text from each, without its font size.
 * A folder that cannot be opened gives an empty list, and an error midway ends the walk with the
 * texts found so far.
 */
#include "monitor/history/NormalMessages.h"

#include "platform/ini/IniFile.h"

namespace qmv::monitor::history {

namespace {

constexpr const char kMessageSection[] = "Message";
constexpr const char kStatusNormal[] = "75";
constexpr const char kLanguageFileExtension[] = ".ini";

// A message may end with "@" and the popup's font size; the log holds the text alone.
std::string withoutFontSize(std::string text) {
    // The last "@" counts, so "a@b@12" becomes "a@b".
    const auto at = text.rfind('@');
    return at == std::string::npos ? text : text.substr(0, at);
}

}  // namespace

std::vector<std::string> normalMessages(const std::filesystem::path& languageFolder) {
    std::vector<std::string> texts;
    std::error_code error;
    for (std::filesystem::directory_iterator it(languageFolder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() != kLanguageFileExtension) continue;
        const platform::IniFile file(it->path());
        std::string text = withoutFontSize(file.readString(kMessageSection, kStatusNormal, ""));
        // Empty texts are dropped; the same text from two files stays twice.
        if (!text.empty()) texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace qmv::monitor::history
