// The language files: one INI file per language in the folder "Lang" beside
// the program, giving the captions and fonts of the main window and the
// settings dialog and the numbered message and title tables.
//
// Every operation opens the language file once, reads it and closes it again.
// A "Font Size" value or a table key that is not an integer makes strToInt
// raise platform::ConvertError; the rest of that operation is then skipped and
// the caller's general error handler shows the error.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/settings/MessageTables.h"
#include "platform/system/Host.h"
#include "platform/ui/Form.h"

namespace qmv::monitor {

// The file of the language as the language list names it: langFolder /
// (language + ".ini"), the extension in any case, or the English file when
// there is none (silently: a missing language falls back to English without
// a message).
std::filesystem::path LanguageFile(const std::filesystem::path& langFolder,
                                   const std::string& language);

// Captions and font sizes of the main window's components and the captions of
// the top-level items of its menus "MainMenu1" and "PopupMenu".
void ApplyMainWindowLanguage(platform::Form& mainWindow, const std::filesystem::path& langFolder,
                             const std::string& language);

// Fills the title and message tables from the file and sets the main window's
// caption to message 1 + " V" + the program's four-part version (unchanged
// when the version cannot be read). Entries whose keys are not in the file
// keep their previous content.
void LoadMessages(LanguageTables& tables, platform::Form& mainWindow,
                  const std::filesystem::path& langFolder, const std::string& language,
                  const platform::Host& host);

// Captions and font sizes of the settings dialog and its window caption.
void ApplyDialogLanguage(platform::Form& dialog, const std::filesystem::path& langFolder,
                         const std::string& language);

// The names of the language files in langFolder (file names without ".ini",
// the extension compared without regard to case), in directory order; hidden
// files (names starting with '.') are skipped. processPendingMessages, when
// set, runs after each name is added. A missing folder gives an empty list.
std::vector<std::string> ListLanguages(const std::filesystem::path& langFolder,
                                       const std::function<void()>& processPendingMessages);

// Splits a "Message" value into its pieces: '@' and line breaks (CR, LF)
// separate; a ' or " opens a quoted stretch in which '@' does not separate,
// closed by a later mark of the same kind (a mark of the other kind met inside
// becomes the closing kind); the marks stay in the piece; empty pieces are
// dropped; blanks are kept. The first piece is the text, the second the popup
// font size.
std::vector<std::string> SplitMessageValue(std::string_view value);

}  // namespace qmv::monitor
