#include "monitor/settings/Language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <system_error>

#include "platform/ini/IniDocument.h"
#include "platform/text/Convert.h"
#include "platform/ui/Menu.h"

namespace qmv::monitor {

namespace {

using platform::Component;
using platform::Control;
using platform::IniDocument;

namespace section {
constexpr std::string_view MonitorTitle = "Monitor Title";
constexpr std::string_view SetupTitle = "Setup Title";
constexpr std::string_view FontSize = "Font Size";
constexpr std::string_view MessageTitle = "Message Title";
constexpr std::string_view Message = "Message";
}  // namespace section

constexpr std::string_view kEnglish = "English";
constexpr std::string_view kLanguageExtension = ".ini";

// "Font Size" default meaning "leave the font alone".
constexpr std::string_view kNoFontSize = "NULL";
// Default value of a table key (the key list and the values come from the
// same read, so a listed key always has a value).
constexpr std::string_view kNoText = "None";
// Popup font size of a message whose value gives none.
constexpr std::string_view kDefaultMessageSize = "12";

// Labels whose names hold this show readings; a language change keeps them.
constexpr std::string_view kReadingLabelMark = "_Lbl";
// Settings dialog: the row and unit labels ("Label_1", "Label_10", ...) keep
// their designed captions, except the column headings, which share one text
// per column.
constexpr std::string_view kFixedLabelMark = "Label_";
struct SharedHeading {
    std::string_view nameMark;
    std::string_view key;
};
constexpr std::array<SharedHeading, 3> kSharedHeadings{{
    {"MinLabel_", "MinLabel"},
    {"MaxLabel_", "MaxLabel"},
    {"ToleranceLabel_", "ToleranceLabel"},
}};

constexpr std::string_view kTempGroup = "TempGBox";
// The language files are UTF-8 and so is the display, so the degree text is
// the UTF-8 degree sign; nothing else read from the files is converted. The
// group caption is read afresh every time before the text is appended, so it
// never ends up twice.
constexpr std::string_view kDegreeText =
    " (\xC2\xB0"
    "C)";

constexpr std::string_view kMainMenu = "MainMenu1";
constexpr std::string_view kPopupMenu = "PopupMenu";
constexpr std::string_view kMainMenuDefault = "TMainMenu";
constexpr std::string_view kPopupMenuDefault = "TPopupMenu";

constexpr std::string_view kDialogCaptionKey = "SetForm";
constexpr std::string_view kDialogCaptionDefault = "Setting";

constexpr std::string_view kLabelClass = "TLabel";
constexpr std::string_view kCheckBoxClass = "TCheckBox";
constexpr std::string_view kTabSheetClass = "TTabSheet";
constexpr std::string_view kButtonClass = "TButton";
constexpr std::string_view kGroupBoxClass = "TGroupBox";

// One language file, read once per operation.
class LanguageReader {
  public:
    explicit LanguageReader(const std::filesystem::path& file) : doc_(IniDocument::load(file)) {}

    std::string read(std::string_view section, std::string_view key,
                     std::string_view defaultValue) const {
        if (auto value = doc_.get(section, key)) return std::move(*value);
        return std::string(defaultValue);
    }

    std::vector<std::string> keys(std::string_view section) const { return doc_.keys(section); }

    // Sets the control's font size from "Font Size" / its name; components
    // without a font of their own are passed over.
    void applyFontSize(Component& component) const {
        auto* control = dynamic_cast<Control*>(&component);
        if (control == nullptr || !control->hasFont()) return;
        const std::string size = read(section::FontSize, component.name(), kNoFontSize);
        if (size != kNoFontSize) control->setFontSize(platform::strToInt(size));
    }

  private:
    IniDocument doc_;
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool isOneOf(std::string_view className, std::initializer_list<std::string_view> classes) {
    return std::find(classes.begin(), classes.end(), className) != classes.end();
}

void setCaption(Component& component, const std::string& caption) {
    if (auto* control = dynamic_cast<Control*>(&component)) control->setCaption(caption);
}

void applyMenuCaptions(const LanguageReader& reader, platform::Form& form,
                       std::string_view menuName, std::string_view defaultCaption) {
    const auto* menu = form.find<platform::Menu>(std::string(menuName));
    if (menu == nullptr) return;
    for (platform::MenuItem* item : menu->items) {
        item->caption = reader.read(section::MonitorTitle, item->name(), defaultCaption);
    }
}

// The key under which a settings-dialog label, check box or button finds its
// caption; nothing for the labels that keep theirs.
std::optional<std::string_view> dialogCaptionKey(const std::string& name) {
    if (!contains(name, kFixedLabelMark)) return name;
    for (const SharedHeading& heading : kSharedHeadings) {
        if (contains(name, heading.nameMark)) return heading.key;
    }
    return std::nullopt;
}

std::string fourPartVersion(const platform::FileVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
           std::to_string(v.release) + "." + std::to_string(v.build);
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}
bool isQuoteMark(char c) {
    return c == '\'' || c == '"';
}

std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the language list names this entry, and by which name.
std::optional<std::string> listedName(const std::filesystem::directory_entry& entry) {
    const std::filesystem::path& path = entry.path();
    const std::string fileName = path.filename().string();
    if (fileName.empty() || fileName.front() == '.') return std::nullopt;  // hidden
    if (lowerAscii(path.extension().string()) != kLanguageExtension) return std::nullopt;
    std::error_code ec;
    if (!entry.is_regular_file(ec)) return std::nullopt;
    return path.stem().string();
}

// The file the language list shows as this language: "<language>.ini" when
// it exists, else the first (by name) whose extension differs only in case.
std::optional<std::filesystem::path> listedFile(const std::filesystem::path& langFolder,
                                                const std::string& language) {
    const auto exact = langFolder / (language + std::string(kLanguageExtension));
    std::error_code ec;
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    std::optional<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(langFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (listedName(*it) == language && (!found || it->path() < *found)) found = it->path();
    }
    return found;
}

}  // namespace

std::filesystem::path LanguageFile(const std::filesystem::path& langFolder,
                                   const std::string& language) {
    if (auto file = listedFile(langFolder, language)) return *file;
    const std::string english(kEnglish);
    return listedFile(langFolder, english)
        .value_or(langFolder / (english + std::string(kLanguageExtension)));
}

void ApplyMainWindowLanguage(platform::Form& mainWindow, const std::filesystem::path& langFolder,
                             const std::string& language) {
    const LanguageReader reader(LanguageFile(langFolder, language));
    for (Component* component : mainWindow.components()) {
        reader.applyFontSize(*component);
        const std::string& name = component->name();
        const std::string& className = component->className();
        if (isOneOf(className, {kLabelClass, kCheckBoxClass, kTabSheetClass})) {
            if (!contains(name, kReadingLabelMark)) {
                setCaption(*component, reader.read(section::MonitorTitle, name, className));
            }
        } else if (className == kGroupBoxClass) {
            std::string caption = reader.read(section::MonitorTitle, name, kGroupBoxClass);
            if (name == kTempGroup) caption += kDegreeText;
            setCaption(*component, caption);
        }
    }
    applyMenuCaptions(reader, mainWindow, kMainMenu, kMainMenuDefault);
    applyMenuCaptions(reader, mainWindow, kPopupMenu, kPopupMenuDefault);
}

void LoadMessages(LanguageTables& tables, platform::Form& mainWindow,
                  const std::filesystem::path& langFolder, const std::string& language,
                  const platform::Host& host) {
    const LanguageReader reader(LanguageFile(langFolder, language));

    for (const std::string& key : reader.keys(section::MessageTitle)) {
        const int n = platform::strToInt(key);
        if (n < 0 || n >= kTitleCount) continue;
        tables.TitleTable[static_cast<std::size_t>(n)] =
            reader.read(section::MessageTitle, key, kNoText);
    }

    for (const std::string& key : reader.keys(section::Message)) {
        const int n = platform::strToInt(key);
        if (n < 0 || n >= kMessageCount) continue;
        const auto pieces = SplitMessageValue(reader.read(section::Message, key, kNoText));
        MessageEntry& entry = tables.MessageTable[static_cast<std::size_t>(n)];
        entry.text = pieces.empty() ? std::string() : pieces[0];
        entry.size = pieces.size() >= 2 ? pieces[1] : std::string(kDefaultMessageSize);
    }

    if (const auto version = host.fileVersion()) {
        mainWindow.setCaption(tables.message(1) + " V" + fourPartVersion(*version));
    }
}

void ApplyDialogLanguage(platform::Form& dialog, const std::filesystem::path& langFolder,
                         const std::string& language) {
    const LanguageReader reader(LanguageFile(langFolder, language));
    for (Component* component : dialog.components()) {
        reader.applyFontSize(*component);
        const std::string& className = component->className();
        if (isOneOf(className, {kLabelClass, kCheckBoxClass, kButtonClass})) {
            if (const auto key = dialogCaptionKey(component->name())) {
                setCaption(*component, reader.read(section::SetupTitle, *key, kLabelClass));
            }
        } else if (className == kGroupBoxClass) {
            setCaption(*component,
                       reader.read(section::SetupTitle, component->name(), kGroupBoxClass));
        }
    }
    dialog.setCaption(reader.read(section::SetupTitle, kDialogCaptionKey, kDialogCaptionDefault));
}

std::vector<std::string> ListLanguages(const std::filesystem::path& langFolder,
                                       const std::function<void()>& processPendingMessages) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(langFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        auto name = listedName(*it);
        if (!name) continue;
        names.push_back(std::move(*name));
        if (processPendingMessages) processPendingMessages();
    }
    return names;
}

std::vector<std::string> SplitMessageValue(std::string_view value) {
    std::vector<std::string> pieces;
    std::string piece;
    char closingMark = 0;  // 0: outside a quoted stretch
    auto endPiece = [&] {
        if (!piece.empty()) pieces.push_back(std::move(piece));
        piece.clear();
    };
    for (const char c : value) {
        // A line break ends the piece even inside quotes (a text line never
        // spans two pieces); the quoted stretch itself goes on.
        if (isLineBreak(c) || (c == '@' && closingMark == 0)) {
            endPiece();
            continue;
        }
        if (isQuoteMark(c)) closingMark = (closingMark == c) ? 0 : c;
        piece.push_back(c);
    }
    endPiece();
    return pieces;
}

}  // namespace qmv::monitor
