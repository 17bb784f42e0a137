/*
 * Holds the constant tables that tie each key of the settings file to a field of AppSettings, and
 * hands them out as read-only views. The rows store pointers to members, not values, so the same
 * table serves reading and writing: code applies a row to whichever AppSettings object it has.
 * Plain and encrypted keys have separate tables, because they differ in how they are stored and in
 * who writes them. A third list picks out the voltage texts that need the locale's separator.
 * Nothing here reads the file or keeps changing state.
 */
#include "monitor/settings/AppSettings.h"

#include <algorithm>
#include <array>

#include "monitor/hardware/ChipCapabilities.h"

namespace qmv::monitor {

namespace {

namespace section = settings_section;
using S = AppSettings;
// Marks the rows without a condition of their own. In the plain table that is every row except the
// three 5 V rows and StayOnTop; giving StayOnTop this value would make the dialog a second writer
// of that key.
constexpr auto D = KeyWriter::Dialog;
// Carried by "5V Max", "5V Min" and "5V Alarm Enable". The three belong together: with a different
// writer on one of them, a chip without the sensor would have only part of its 5 V settings
// written back.
constexpr auto D5 = KeyWriter::DialogFiveVolt;

// clang-format off
constexpr std::array kPlainKeys = {
    PlainKey{section::Monitor, "Detect Time",                    &S::DetectTime,               D},
    PlainKey{section::Alarm,   "Local Max",                      &S::LocalMax,                 D},
    PlainKey{section::Alarm,   "Local Min",                      &S::LocalMin,                 D},
    PlainKey{section::Alarm,   "CPU Max",                        &S::CpuMax,                   D},
    PlainKey{section::Alarm,   "CPU Min",                        &S::CpuMin,                   D},
    PlainKey{section::Alarm,   "SYS Max",                        &S::SysMax,                   D},
    PlainKey{section::Alarm,   "SYS Min",                        &S::SysMin,                   D},
    PlainKey{section::Alarm,   "FAN1 Max",                       &S::Fan1Max,                  D},
    PlainKey{section::Alarm,   "FAN1 Min",                       &S::Fan1Min,                  D},
    PlainKey{section::Alarm,   "FAN2 Max",                       &S::Fan2Max,                  D},
    PlainKey{section::Alarm,   "FAN2 Min",                       &S::Fan2Min,                  D},
    PlainKey{section::Alarm,   "5V Max",                         &S::V5Max,                    D5},
    PlainKey{section::Alarm,   "5V Min",                         &S::V5Min,                    D5},
    PlainKey{section::Alarm,   "3.3V Max",                       &S::V33Max,                   D},
    PlainKey{section::Alarm,   "3.3V Min",                       &S::V33Min,                   D},
    PlainKey{section::Alarm,   "12V Max",                        &S::V12Max,                   D},
    PlainKey{section::Alarm,   "12V Min",                        &S::V12Min,                   D},
    PlainKey{section::Alarm,   "Vcore Max",                      &S::VcoreMax,                 D},
    PlainKey{section::Alarm,   "Vcore Min",                      &S::VcoreMin,                 D},
    PlainKey{section::Alarm,   "Local Tolerance",                &S::LocalTolerance,           D},
    PlainKey{section::Alarm,   "CPU Tolerance",                  &S::CpuTolerance,             D},
    PlainKey{section::Alarm,   "SYS Tolerance",                  &S::SysTolerance,             D},
    PlainKey{section::Alarm,   "FAN1 Tolerance",                 &S::Fan1Tolerance,            D},
    PlainKey{section::Alarm,   "FAN2 Tolerance",                 &S::Fan2Tolerance,            D},
    PlainKey{section::Form,    "Transparent",                    &S::Transparent,              D},
    PlainKey{section::Form,    "Language",                       &S::Language,                 D},
    PlainKey{section::Email,   "Alarm Message",                  &S::PopupText,                D},
    PlainKey{section::Monitor, "Temperature Monitor Enable",     &S::TemperatureMonitorEnable, D},
    PlainKey{section::Monitor, "Fan Monitor Enable",             &S::FanMonitorEnable,         D},
    PlainKey{section::Monitor, "Voltage Monitor Enable",         &S::VoltageMonitorEnable,     D},
    PlainKey{section::Monitor, "RAID Monitor Enable",            &S::RaidMonitorEnable,        D},
    PlainKey{section::Alarm,   "Local Temperature Alarm Enable", &S::LocalAlarmEnable,         D},
    PlainKey{section::Alarm,   "CPU Temperature Alarm Enable",   &S::CpuAlarmEnable,           D},
    PlainKey{section::Alarm,   "SYS Temperature Alarm Enable",   &S::SysAlarmEnable,           D},
    PlainKey{section::Alarm,   "FAN1 Alarm Enable",              &S::Fan1AlarmEnable,          D},
    PlainKey{section::Alarm,   "FAN2 Alarm Enable",              &S::Fan2AlarmEnable,          D},
    PlainKey{section::Alarm,   "3.3V Alarm Enable",              &S::V33AlarmEnable,           D},
    PlainKey{section::Alarm,   "5V Alarm Enable",                &S::V5AlarmEnable,            D5},
    PlainKey{section::Alarm,   "12V Alarm Enable",               &S::V12AlarmEnable,           D},
    PlainKey{section::Alarm,   "Vcore Alarm Enable",             &S::VcoreAlarmEnable,         D},
    PlainKey{section::Alarm,   "E-mail Alarm",                   &S::EmailAlarm,               D},
    PlainKey{section::Alarm,   "Popup Message Alarm",            &S::PopupMessageAlarm,        D},
    PlainKey{section::Alarm,   "Popup Window Alarm",             &S::PopupWindowAlarm,         D},
    PlainKey{section::Log,     "Enable",                         &S::LogEnable,                D},
    PlainKey{section::Log,     "Record Time",                    &S::RecordTime,               D},
    PlainKey{section::Log,     "Max Record Time",                &S::MaxRecordTime,            D},
    PlainKey{section::Email,   "Authentication",                 &S::Authentication,           D},
    PlainKey{section::Email,   "SSL Port",                       &S::SslPort,                  D},
    PlainKey{section::Email,   "Encryption",                     &S::Encryption,               D},
    PlainKey{section::Monitor, kStayOnTopKey,                    &S::StayOnTop,                KeyWriter::StayOnTopBox},
};

// An empty subject is the user's choice; the other empty values fall back to
// their defaults (for the SMTP account the default is empty anyway).
constexpr std::array kEncryptedKeys = {
    //           key             field              empty->default  dialog
    EncryptedKey{kPasswordKey,   &S::StoredPassword, true,          false},
    EncryptedKey{"SMTP",         &S::Smtp,           true,          true},
    EncryptedKey{"SMTPName",     &S::SmtpName,       true,          true},
    EncryptedKey{"SMTPPassword", &S::SmtpPassword,   true,          true},
    EncryptedKey{"SendTo",       &S::SendTo,         true,          true},
    EncryptedKey{"MailSubject",  &S::MailSubject,    false,         true},
};
// clang-format on

constexpr std::array kVoltageFields = {&S::V5Max,  &S::V5Min,  &S::V33Max,   &S::V33Min,
                                       &S::V12Max, &S::V12Min, &S::VcoreMax, &S::VcoreMin};

}  // namespace

// The view refers to a constant array that lives for the whole run, so callers may keep it. Row
// order is reading order. Each row's field is a variant of number, bool or string, and the
// alternative it holds decides how the text is converted, so a new row needs only a field of one
// of these three types.
std::span<const PlainKey> plainKeys() {
    return kPlainKeys;
}

// Every field here is a string, so no variant is needed. The password is the one row the dialog
// does not write, and MailSubject the one row where an empty value is kept: an empty "SendTo" goes
// back to its default, an empty "MailSubject" stays empty.
std::span<const EncryptedKey> encryptedKeys() {
    return kEncryptedKeys;
}

// These fields also have rows in the plain table; this list adds only that their text holds a
// decimal number. Under a locale with a decimal comma, 3.3 is held as "3,3". A new voltage limit
// has to be entered in both places, or its separator would not follow the locale. The 5 V pair is
// listed whatever the chip.
std::span<std::string AppSettings::*const> voltageFields() {
    return kVoltageFields;
}

// Answers from the chip's capability record, where the 5 V sensor appears as fiveVoltWindow. It is
// the condition behind KeyWriter::DialogFiveVolt, so a change to that capability also changes
// which keys the dialog writes.
bool hasFiveVoltSensor(int chipCode) {
    return chipCapabilities(chipCode).fiveVoltWindow;
}

}  // namespace qmv::monitor
