// The monitor's in-memory settings: one field per key of the per-user
// settings file, each initialised to the value that applies when its key is
// missing, and the tables that say where each field lives in the file.
// Every subsystem reads this record; only SettingsFile.cpp reads the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "BuildSettings.h"

namespace qmv::monitor {

struct AppSettings {
    // Where the file lies and how numbers are written under the user's
    // locale; set by LoadSettings, not stored in the file.
    std::string SettingsFolder;  // ends with "/"
    std::string SettingsFile;
    std::string LocaleDecimal;  // empty when the locale gives none

    // [Monitor]
    std::int32_t DetectTime = 1500;  // ms
    bool TemperatureMonitorEnable = false;
    bool FanMonitorEnable = false;
    bool VoltageMonitorEnable = false;
    bool RaidMonitorEnable = false;
    bool StayOnTop = true;

    // [Alarm] temperatures in degrees Celsius, fan speeds in rpm. "Local" is
    // the second system temperature, shown as "System2".
    std::int32_t LocalMax = 80;
    std::int32_t LocalMin = 0;
    std::int32_t CpuMax = 80;
    std::int32_t CpuMin = 0;
    std::int32_t SysMax = 80;
    std::int32_t SysMin = 0;
    std::int32_t Fan1Max = 6000;
    std::int32_t Fan1Min = 1000;
    std::int32_t Fan2Max = 6000;
    std::int32_t Fan2Min = 1000;
    std::int32_t LocalTolerance = 3;
    std::int32_t CpuTolerance = 3;
    std::int32_t SysTolerance = 3;
    std::int32_t Fan1Tolerance = 100;
    std::int32_t Fan2Tolerance = 100;

    // [Alarm] voltage windows in volts, kept as text with LocaleDecimal as
    // the separator; converted where they are compared.
    std::string V33Max = "4";
    std::string V33Min = "3";
    std::string V5Max = "6";
    std::string V5Min = "4";
    std::string V12Max = "13";
    std::string V12Min = "11";
    std::string VcoreMax = "2";
    std::string VcoreMin = "1";

    // [Alarm] which items raise alarms, and through which channels.
    bool LocalAlarmEnable = false;
    bool CpuAlarmEnable = false;
    bool SysAlarmEnable = false;
    bool Fan1AlarmEnable = false;
    bool Fan2AlarmEnable = false;
    bool V33AlarmEnable = false;
    bool V5AlarmEnable = false;
    bool V12AlarmEnable = false;
    bool VcoreAlarmEnable = false;
    bool EmailAlarm = false;  // cleared at run time after a failed mail
    bool PopupMessageAlarm = false;
    bool PopupWindowAlarm = false;

    // [Form]
    std::int32_t Transparent = 0;  // percent
    std::string Language = "English";

    // [Log]
    bool LogEnable = false;
    std::int32_t RecordTime = 0;     // minutes
    std::int32_t MaxRecordTime = 0;  // days

    // [Email] plain keys. PopupText is "Alarm Message": the popup window's
    // text, replaced at run time by the latest alarm text.
    std::string PopupText = "System alarm please check!!";
    bool Authentication = false;
    std::int32_t SslPort = 465;
    std::int32_t Encryption = 0;  // 0 None, 1 SSLv2, 2 SSLv23, 3 SSLv3, 4 TLSv1

    // [Email] keys stored encrypted; held here as plain text.
    std::string StoredPassword = build::DefaultSetupPassword;
    std::string Smtp = build::DefaultSmtpServer;
    std::string SmtpName;  // also the sender address
    std::string SmtpPassword;
    std::string SendTo = build::DefaultRecipient;
    std::string MailSubject = "System Temperature or Fan Alarm!!";

    bool operator==(const AppSettings&) const = default;
};

namespace settings_section {
inline constexpr const char* Monitor = "Monitor";
inline constexpr const char* Alarm = "Alarm";
inline constexpr const char* Form = "Form";
inline constexpr const char* Log = "Log";
inline constexpr const char* Email = "Email";
}  // namespace settings_section

// The two keys with writes of their own.
inline constexpr const char* kStayOnTopKey = "StayOnTop";  // [Monitor]
inline constexpr const char* kPasswordKey = "Password";    // [Email], encrypted

// Who writes a plain key back to the file.
enum class KeyWriter : std::uint8_t {
    Dialog,          // the settings dialog's OK, always
    DialogFiveVolt,  // the settings dialog's OK, only on chips with a 5 V sensor
    StayOnTopBox,    // only the main window's "Stay On Top" check box
};

using PlainField =
    std::variant<std::int32_t AppSettings::*, bool AppSettings::*, std::string AppSettings::*>;

struct PlainKey {
    const char* section;
    const char* key;
    PlainField field;
    KeyWriter writer;
};

struct EncryptedKey {
    const char* key;  // always in [Email]
    std::string AppSettings::*field;
    bool emptyValueMeansDefault;  // otherwise an empty value stays empty
    bool writtenByDialog;         // the password has its own write
};

// The plain keys in the order they are read at start-up.
std::span<const PlainKey> plainKeys();
// The encrypted keys in the order they are read (and, when missing, written)
// at start-up.
std::span<const EncryptedKey> encryptedKeys();
// The eight voltage windows, whose decimal separator follows the locale.
std::span<std::string AppSettings::*const> voltageFields();

// Whether the chip has a 5 V sensor, so that its 5 V keys are kept.
bool hasFiveVoltSensor(int chipCode);

}  // namespace qmv::monitor
