// The per-user settings file: read once at start-up into AppSettings, written
// back by the settings dialog, the "Stay On Top" check box and the password
// change. Each call opens the file, reads or writes, and closes it again.
//
// Every write throws platform::IniFileError("Unable to write to " + file) when
// the file cannot be written; the cipher throws platform::Exception("Error:
// not a Hex String") for an encrypted value that is not hexadecimal text.
#pragma once

#include <string>

#include "monitor/settings/AppSettings.h"
#include "platform/system/Host.h"

namespace qmv::monitor {

// Locates the file (creating it from the default file on the user's first
// start: beside the program, or /etc/qmv-orvesta's for the package), reads every key into settings
// with its default, and writes the encrypted [Email] keys that are missing.
void LoadSettings(AppSettings& settings, const platform::Host& host);

// Writes every key the settings dialog edits, in one opening of the file. The
// 5 V keys are written only for chips with a 5 V sensor.
void SaveSettings(const AppSettings& settings, int chipCode);

// True when the text, stored encrypted, is read back whole at the next start.
bool keptWholeEncrypted(const std::string& text);

// Writes [Monitor] "StayOnTop".
void WriteStayOnTop(const AppSettings& settings, bool stayOnTop);

// Makes newPassword the administrator password, in memory first and then,
// encrypted, in the file; a failed write leaves it in memory.
void WritePassword(AppSettings& settings, const std::string& newPassword);

}  // namespace qmv::monitor
