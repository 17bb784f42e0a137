/*
 * Each read parses the file afresh through IniDocument::load, so a caller sees edits made by other
 * programs between two calls. Writes all pass through update, which loads, changes and saves one
 * document and turns a failure of any step into a single error. Only the path is kept between
 * calls, which is why the write methods can be const.
 */
#include "platform/ini/IniFile.h"

#include <exception>
#include <utility>

#include "platform/Exception.h"
#include "platform/ini/IniDocument.h"
#include "platform/text/Convert.h"

namespace qmv::platform {

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    if (auto value = IniDocument::load(path_).get(section, key)) return std::move(*value);
    return std::string(defaultValue);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    const auto value = IniDocument::load(path_).get(section, key);
    return value ? strToIntDef(*value, defaultValue) : defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default travels through readInteger as 1 or 0, so text that is no integer gives it back:
    // "yes" yields the default, "2" and "-1" are true and "0" is false.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::update(const std::function<void(IniDocument&)>& change) const {
    try {
        // An existing file that cannot be read must throw here: load would give an empty document,
        // and save would then replace the unseen content.
        IniDocument document = IniDocument::loadForUpdate(path_);
        change(document);
        document.save(path_);
    } catch (const std::exception&) {
        throw IniFileError("Unable to write to " + path_.string());
    }
}

void IniFile::writeString(std::string_view section, std::string_view key,
                          std::string_view value) const {
    update([&](IniDocument& document) { document.set(section, key, value); });
}

void IniFile::writeStrings(
    std::string_view section,
    const std::vector<std::pair<std::string, std::string>>& keyValues) const {
    // One load and one save cover all pairs, so a set that throws on the third pair keeps the
    // first two out of the file as well.
    update([&](IniDocument& document) {
        for (const auto& [key, value] : keyValues) document.set(section, key, value);
    });
}

void IniFile::writeInteger(std::string_view section, std::string_view key,
                           std::int32_t value) const {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) const {
    writeString(section, key, value ? "1" : "0");
}

bool IniFile::sectionExists(std::string_view section) const {
    return !IniDocument::load(path_).keys(section).empty();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return IniDocument::load(path_).get(section, key).has_value();
}

std::vector<std::string> IniFile::readSection(std::string_view section) const {
    return IniDocument::load(path_).keys(section);
}

std::vector<std::string> IniFile::readSections() const {
    return IniDocument::load(path_).sections();
}

}  // namespace qmv::platform
